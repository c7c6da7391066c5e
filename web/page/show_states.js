// The show's states on the page and the moves between them. Every state and move is named
// here: a move the table does not hold, or a state it does not name, throws, so a misspelt
// name fails at once instead of leaving the page in a state nothing handles. No DOM, so node's
// tests import it too.
//
//   start     the start screen: a click starts the show
//   starting  clicked: waiting for the song's first part, the audio context and fullscreen
//   running   the frame loop runs; Escape, leaving fullscreen or the song's end stops it
export const State = Object.freeze({ start: 'start', starting: 'starting', running: 'running' });

const moves = Object.freeze({
  [State.start]: [State.starting],
  [State.starting]: [State.running, State.start],  // started, or given up by Escape
  [State.running]: [State.start],                  // stopped
});

function checked(state) {
  if (!Object.hasOwn(moves, state)) throw new Error(`the show has no state "${state}"`);
  return state;
}

export class ShowStates {
  // Starts in State.start; onEnter(state) is called with it and after every move.
  constructor(onEnter = () => {}) {
    this.onEnter = onEnter;
    this.current = State.start;
    onEnter(this.current);
  }

  is(state) {
    return this.current === checked(state);
  }

  // Moves from `from` to `to` if the show is in `from`, and says whether it moved: a click, a
  // key or a promise that comes late finds the show elsewhere and changes nothing.
  move(from, to) {
    if (!moves[checked(from)].includes(checked(to))) throw new Error(`the show cannot move from ${from} to ${to}`);
    if (this.current !== from) return false;
    this.current = to;
    this.onEnter(to);
    return true;
  }
}
