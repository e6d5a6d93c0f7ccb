// The program's step records (JSON Lines, one event each, from its --kroki
// view) turned into the states the picture shows, one per record. Every
// state is kept, so that a step back shows exactly what the step forward
// showed; nothing here sorts or searches: an exchange is applied because
// the program's record says it happened. The records' shape is the
// program's own (step-schema.js, made from it).
import { kRecordShapes, kSketchBuckets, kStepsTableMost } from '../step-schema.js';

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
    const shapeFault = faultOfShape(record);
    if (shapeFault) return shapeFault;
    const handler = kApply[record.e];
    if (!handler) return 'a kind the picture does not draw';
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
    values: null,     // the table's values by slot (slot 1 at index 0), small tables
    ids: null,        // which bar stands in each slot: bars move as they swap
    pass: 0,
    compared: 0,      // slot i of the pair i, i+1 just compared, or 0
    exchanged: false,
    comparisons: 0,
    exchanges: 0,
    sortedFrom: 0,    // slots sortedFrom..n hold their final values; 0: none known
    passRows: [],     // after each pass: { pass, exchanges, sortedFrom, values }
    sketches: {},     // phase -> [[min, max], ...], large tables
    passGroups: null, // [[firstPass, lastPass, exchanges], ...], large tables
    summary: null,    // the sortEnd record
    calls: [],        // the search's call records so far
    result: null,     // the result record
  });
}

const isInt = (x) => Number.isSafeInteger(x);
const isIntArray = (x, size) => Array.isArray(x) && (size === undefined || x.length === size) &&
  x.every(isInt);
const kTypes = {
  unsigned: (x) => isInt(x) && x >= 0,
  signed: isInt,
  boolean: (x) => typeof x === 'boolean',
  string: (x) => typeof x === 'string',
  choice: (x, field) => field.choices.includes(x),
  nanos: (x) => x === null || (isInt(x) && x >= 0),
  values: (x) => isIntArray(x),
  buckets: (x) => Array.isArray(x) && x.length <= kSketchBuckets &&
    x.every((b) => isIntArray(b, 2)),
  groups: (x) => Array.isArray(x) && x.length <= kSketchBuckets &&
    x.every((g) => isIntArray(g, 3) && g.every((v) => v >= 0)),
};

function carries(field, record) {
  switch (field.presence) {
    case 'smallTable': return isInt(record.n) && record.n <= kStepsTableMost;
    case 'probed': return record.empty !== true;
    case 'empty': return record.empty === true;
    case 'absent': return record.position === -1;
    default: return true;
  }
}

// Whether a record has its kind's fields, each of its type, and no other;
// a fault's words, or null.
function faultOfShape(record) {
  const shape = kRecordShapes[record.e];
  if (!Object.hasOwn(kRecordShapes, record.e)) return 'unknown kind';
  for (const field of shape.fields) {
    if (!Object.hasOwn(record, field.key)) {
      if (carries(field, record)) return 'no ' + field.key;
    } else if (!carries(field, record) || !kTypes[field.type](record[field.key], field)) {
      return 'bad ' + field.key;
    }
  }
  for (const key of Object.keys(record)) {
    if (key !== 'e' && key !== 'text' && !shape.fields.some((f) => f.key === key)) {
      return 'unknown field ' + key;
    }
  }
  return null;
}

const kApply = {
  sort(s, r) {
    s.n = r.n;
    if (r.n <= kStepsTableMost) {
      if (r.values.length !== r.n) return 'bad values';
      s.values = r.values.slice();
      s.ids = r.values.map((_, k) => k);
    }
    s.passRows = [];
    return null;
  },
  pass(s, r) {
    s.pass = r.pass;
    s.compared = 0;
    return null;
  },
  compare(s, r) {
    if (!s.values) return 'a comparison without the values';
    const i = r.i;
    if (i < 1 || i >= s.n) return 'bad slot';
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
    if (!s.values) return 'a pass end without the values';
    s.pass = r.pass;
    s.compared = 0;
    s.sortedFrom = r.sortedFrom;
    s.passRows = [...s.passRows, { pass: r.pass, exchanges: r.exchanges,
                                   sortedFrom: r.sortedFrom,
                                   values: s.values }];
    return null;
  },
  sketch(s, r) {
    s.sketches = { ...s.sketches, [r.phase]: r.buckets };
    return null;
  },
  passExchanges(s, r) {
    s.passGroups = r.groups;
    return null;
  },
  sortEnd(s, r) {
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
    s.calls = [...s.calls, r];
    return null;
  },
  result(s, r) {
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
