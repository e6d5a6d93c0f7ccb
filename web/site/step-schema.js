// The step records' shape, as the program writes them. Made by the
// step_schema tool from src/steps/schema.cc; do not edit:
// `cmake --build build --target step-schema` writes it anew.

// Tables up to this size come with their values after every pass.
export const kStepsTableMost = 20;
// Up to this size the console also shows every comparison.
export const kStepsComparisonsMost = 10;
// A large table is sketched as at most this many groups.
export const kSketchBuckets = 1024;

// kind -> { tables, fields: [{ key, type, presence, choices }] }
export const kRecordShapes = Object.freeze({
  sort: Object.freeze({ tables: 'all', fields: Object.freeze([
    Object.freeze({ key: 'n', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'values', type: 'values', presence: 'smallTable' }),
    Object.freeze({ key: 'line', type: 'choice', presence: 'always', choices: Object.freeze(['sort']) }),
  ]) }),
  pass: Object.freeze({ tables: 'small', fields: Object.freeze([
    Object.freeze({ key: 'pass', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'line', type: 'choice', presence: 'always', choices: Object.freeze(['passLoop']) }),
  ]) }),
  compare: Object.freeze({ tables: 'small', fields: Object.freeze([
    Object.freeze({ key: 'pass', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'i', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'left', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'right', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'exchanged', type: 'boolean', presence: 'always' }),
    Object.freeze({ key: 'line', type: 'choice', presence: 'always', choices: Object.freeze(['compare', 'exchange']) }),
  ]) }),
  passEnd: Object.freeze({ tables: 'small', fields: Object.freeze([
    Object.freeze({ key: 'pass', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'exchanges', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'sortedFrom', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'values', type: 'values', presence: 'always' }),
    Object.freeze({ key: 'line', type: 'choice', presence: 'always', choices: Object.freeze(['pairLoop']) }),
  ]) }),
  sketch: Object.freeze({ tables: 'large', fields: Object.freeze([
    Object.freeze({ key: 'phase', type: 'choice', presence: 'always', choices: Object.freeze(['before', 'after']) }),
    Object.freeze({ key: 'buckets', type: 'buckets', presence: 'always' }),
  ]) }),
  passExchanges: Object.freeze({ tables: 'large', fields: Object.freeze([
    Object.freeze({ key: 'groups', type: 'groups', presence: 'always' }),
  ]) }),
  sortEnd: Object.freeze({ tables: 'all', fields: Object.freeze([
    Object.freeze({ key: 'n', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'passes', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'comparisons', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'exchanges', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'lastExchangePass', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'ns', type: 'nanos', presence: 'always' }),
    Object.freeze({ key: 'tickNs', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'kernel', type: 'string', presence: 'always' }),
    Object.freeze({ key: 'line', type: 'choice', presence: 'always', choices: Object.freeze(['sortEnd']) }),
  ]) }),
  call: Object.freeze({ tables: 'all', fields: Object.freeze([
    Object.freeze({ key: 'depth', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'lower', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'upper', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'sought', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'empty', type: 'boolean', presence: 'empty' }),
    Object.freeze({ key: 'middle', type: 'signed', presence: 'probed' }),
    Object.freeze({ key: 'value', type: 'signed', presence: 'probed' }),
    Object.freeze({ key: 'order', type: 'choice', presence: 'probed', choices: Object.freeze(['=', '>', '<']) }),
    Object.freeze({ key: 'line', type: 'choice', presence: 'always', choices: Object.freeze(['empty', 'found', 'left', 'right']) }),
  ]) }),
  result: Object.freeze({ tables: 'all', fields: Object.freeze([
    Object.freeze({ key: 'position', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'equalFrom', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'equalTo', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'calls', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'probes', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'sought', type: 'signed', presence: 'always' }),
    Object.freeze({ key: 'insertAt', type: 'unsigned', presence: 'absent' }),
    Object.freeze({ key: 'linearChecks', type: 'unsigned', presence: 'always' }),
    Object.freeze({ key: 'line', type: 'choice', presence: 'always', choices: Object.freeze(['found', 'empty']) }),
  ]) }),
});
