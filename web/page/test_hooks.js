// For tests: window.intro, which reads the running show, installed only for index.html?hooks
// (the released site leaves this module out).
//
//   intro.state()         the show's state (show_states.js)
//   intro.playPosition()  the play position heard, in bytes (0 before the first start)
//   intro.startSeconds()  how long the last start took, from the click to the song playing
//   intro.stoppedAt()     the play position at which the last show stopped (bytes)
export function installTestHooks(show) {
  window.intro = {
    state: () => show.states.current,
    startSeconds: () => show.startSeconds,
    stoppedAt: () => show.stoppedAt,
    playPosition: () => (show.clock ? show.clock.position() : 0),
  };
}
