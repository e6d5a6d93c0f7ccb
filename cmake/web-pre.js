// Standard error byte by byte to the page, when it asks for it: a progress
// line ends with a carriage return, not a line end, and must show at once.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  if (Module['wbError']) {
    FS.init(undefined, undefined, function (c) {
      if (typeof c == 'number') Module['wbError'](c);
    });
  }
});
