// What the code beside the picture shows at a state of the steps: the
// routine, the line its record names and those the step ran before it, the
// routine's variables at that moment and, in the search, the stack of its
// calls. All of it read from the records (model.js); nothing is run here.
import { kRanBefore, kRoutineOfKey } from './listing.js';

// As the program prints them: no grouping, a plain minus.
const pl = (x) => String(x);

// { routine, line, ran, variables: [[name, value]], frames }; a frame is
// { depth, lower, upper, sought, middle (or null), returns (or null) }.
export function codeMoment(state) {
  const record = state.record;
  const line = record && typeof record.line === 'string' ? record.line : null;
  const searching = state.kind === 'call' || state.kind === 'result';
  const routine = line ? kRoutineOfKey[line] : searching ? 'search' : 'sort';
  const moment = {
    routine,
    line,
    ran: line && state.kind !== 'result' ? kRanBefore[line] || [] : [],
    variables: [],
    frames: [],
  };
  if (routine === 'sort') sortVariables(moment.variables, state);
  else searchMoment(moment, state);
  return moment;
}

function sortVariables(variables, state) {
  const n = state.n;
  variables.push(['n', pl(n)]);
  const r = state.record;
  switch (state.kind) {
    case 'pass':
      variables.push(['przebieg', pl(r.pass)]);
      break;
    case 'compare': {
      variables.push(['przebieg', pl(r.pass)], ['j', pl(r.i)]);
      // After the step: an exchange has happened.
      const [left, right] = r.exchanged ? [r.right, r.left] : [r.left, r.right];
      variables.push(['Tab[j]', pl(left)], ['Tab[j + 1]', pl(right)]);
      break;
    }
    case 'passEnd':
      // The pair loop ends with j = n, where j < n fails.
      variables.push(['przebieg', pl(r.pass)], ['j', pl(n)]);
      break;
    case 'sortEnd':
      // And the pass loop with przebieg = n + 1.
      variables.push(['przebieg', pl(r.passes + 1)]);
      break;
    default:
      break;
  }
}

function searchMoment(moment, state) {
  const returned = state.kind === 'result' ? state.result.position : null;
  moment.frames = state.calls.map((call) => Object.freeze({
    depth: call.depth,
    lower: call.lower,
    upper: call.upper,
    sought: call.sought,
    middle: call.empty ? null : call.middle,
    // Every call returns what the one it made returns: on the way back,
    // each gives on the answer.
    returns: returned,
  }));
  const call = state.calls[state.calls.length - 1];
  if (!call) return;
  const v = moment.variables;
  v.push(['poczatek', pl(call.lower)], ['koniec', pl(call.upper)],
         ['szukana', pl(call.sought)]);
  if (!call.empty) v.push(['srodek', pl(call.middle)], ['Tab[srodek]', pl(call.value)]);
  if (returned !== null) v.push(['zwraca', pl(returned)]);
}
