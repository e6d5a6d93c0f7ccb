// The program's step records (JSON Lines, one event each, from its --kroki
// view) turned into the states the picture shows, one per record. Every
// state is kept, so that a step back shows exactly what the step forward
// showed; nothing here sorts or searches: an exchange is applied because
// the program's record says it happened.

// Tables up to this size come with their values and every comparison.
export const kSmallMost = 20;

// The records of one run, as they arrive in batches of whole lines.
export class StepLog {
  constructor() {
    this.states = [];
    this.faults = [];  // records that do not fit the schema or the state
    this.rest = '';    // a line not yet ended (batches hold whole lines)
    this.state = emptyState();
  }

  // Adds a batch; returns how many states it added.
  feed(text) {
    const lines = (this.rest + text).split('\n');
    this.rest = lines.pop();
    let added = 0;
    for (const line of lines) {
      if (line.trim() === '') continue;
      let record;
      try {
        record = JSON.parse(line);
      } catch {
        this.faults.push('not JSON: ' + line.slice(0, 80));
        continue;
      }
      const fault = this.apply(record);
      if (fault) {
        this.faults.push(fault + ': ' + line.slice(0, 80));
        continue;
      }
      this.states.push(this.state);
      ++added;
    }
    return added;
  }

  // The state after `record`, from the one before; a fault's words, or null.
  apply(record) {
    if (record === null || typeof record !== 'object' ||
        typeof record.e !== 'string' || typeof record.text !== 'string') {
      return 'no kind or text';
    }
    const handler = kApply[record.e];
    if (!handler) return 'unknown kind';
    // States share what does not change; what changes is copied first.
    const next = { ...this.state, record, text: record.text, kind: record.e };
    const fault = handler(next, record);
    if (fault) return fault;
    this.state = Object.freeze(next);
    return null;
  }
}

function emptyState() {
  return Object.freeze({
    record: null, text: '', kind: null,
    n: 0,
    values: null,     // the table's values by slot (slot 1 at index 0), n <= 20
    ids: null,        // which bar stands in each slot: bars move as they swap
    pass: 0,
    compared: 0,      // slot i of the pair i, i+1 just compared, or 0
    exchanged: false,
    comparisons: 0,
    exchanges: 0,
    sortedFrom: 0,    // slots sortedFrom..n hold their final values; 0: none known
    passRows: [],     // after each pass: { pass, exchanges, sortedFrom, values }
    sketches: {},     // phase -> [[min, max], ...], n > 20
    passGroups: null, // [[firstPass, lastPass, exchanges], ...], n > 20
    summary: null,    // the sortEnd record
    calls: [],        // the search's call records so far
    result: null,     // the result record
  });
}

const isInt = (x) => Number.isSafeInteger(x);

const kApply = {
  sort(s, r) {
    if (!isInt(r.n) || r.n < 0) return 'bad n';
    s.n = r.n;
    if (r.n <= kSmallMost) {
      if (!Array.isArray(r.values) || r.values.length !== r.n ||
          !r.values.every(isInt)) {
        return 'bad values';
      }
      s.values = r.values.slice();
      s.ids = r.values.map((_, k) => k);
    }
    s.passRows = [];
    return null;
  },
  pass(s, r) {
    if (!isInt(r.pass)) return 'bad pass';
    s.pass = r.pass;
    s.compared = 0;
    return null;
  },
  compare(s, r) {
    if (!s.values) return 'a comparison without the values';
    const i = r.i;
    if (!isInt(i) || i < 1 || i >= s.n) return 'bad slot';
    // The table drawn must be the one the program compares in.
    if (s.values[i - 1] !== r.left || s.values[i] !== r.right) {
      return 'the pair differs from the table drawn';
    }
    s.pass = r.pass;
    s.compared = i;
    s.exchanged = r.exchanged === true;
    s.comparisons += 1;
    if (s.exchanged) {
      s.values = s.values.slice();
      s.ids = s.ids.slice();
      [s.values[i - 1], s.values[i]] = [s.values[i], s.values[i - 1]];
      [s.ids[i - 1], s.ids[i]] = [s.ids[i], s.ids[i - 1]];
      s.exchanges += 1;
    }
    return null;
  },
  passEnd(s, r) {
    if (!isInt(r.pass) || !isInt(r.exchanges) || !isInt(r.sortedFrom)) {
      return 'bad pass end';
    }
    s.pass = r.pass;
    s.compared = 0;
    s.sortedFrom = r.sortedFrom;
    s.passRows = [...s.passRows, { pass: r.pass, exchanges: r.exchanges,
                                   sortedFrom: r.sortedFrom,
                                   values: s.values }];
    return null;
  },
  sketch(s, r) {
    if (r.phase !== 'before' && r.phase !== 'after') return 'bad phase';
    if (!Array.isArray(r.buckets) || r.buckets.length > 1024 ||
        !r.buckets.every((b) => Array.isArray(b) && isInt(b[0]) && isInt(b[1]))) {
      return 'bad buckets';
    }
    s.sketches = { ...s.sketches, [r.phase]: r.buckets };
    return null;
  },
  passExchanges(s, r) {
    if (!Array.isArray(r.groups) || r.groups.length > 1024 ||
        !r.groups.every((g) => Array.isArray(g) && g.every(isInt))) {
      return 'bad groups';
    }
    s.passGroups = r.groups;
    return null;
  },
  sortEnd(s, r) {
    if (!isInt(r.n) || !isInt(r.passes) || !isInt(r.comparisons) ||
        !isInt(r.exchanges)) {
      return 'bad summary';
    }
    if (!s.n) s.n = r.n;
    s.summary = r;
    s.compared = 0;
    s.comparisons = r.comparisons;
    s.exchanges = r.exchanges;
    s.pass = r.passes;
    if (s.values) s.sortedFrom = 1;
    return null;
  },
  call(s, r) {
    if (!isInt(r.depth) || !isInt(r.lower) || !isInt(r.upper)) return 'bad call';
    if (r.empty !== true && (!isInt(r.middle) || !['=', '<', '>'].includes(r.order))) {
      return 'bad call';
    }
    s.calls = [...s.calls, r];
    return null;
  },
  result(s, r) {
    if (!isInt(r.position)) return 'bad result';
    s.result = r;
    return null;
  },
};

// The index of the state that ends the pass (or the search) `at` is in:
// where "to the end of the pass" goes.
export function endOfPass(states, at) {
  for (let k = at + 1; k < states.length; ++k) {
    const kind = states[k].kind;
    if (kind === 'passEnd' || kind === 'sortEnd' || kind === 'result') return k;
  }
  return states.length - 1;
}
