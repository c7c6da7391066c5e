// The page around the picture: its query, its elements, and the one line a failure leaves.
export const params = new URLSearchParams(location.search);
// The test entry points (?position, ?digest) report through document.title. They and the test
// hooks (?hooks) live in test_*.js, which the released site leaves out: the page loads them only
// when the query asks for them.
export const testMode = params.has('position') || params.has('digest');
export const testHooks = params.has('hooks');
export const canvas = document.getElementById('picture');
export const screen = document.getElementById('screen');
export const progressBar = document.querySelector('#progress div');
const message = document.getElementById('message');

// A failure: one line on the page (and in the title for the test entry points); never blank.
export function fail(text) {
  document.body.className = 'failed';
  message.textContent = text;
  if (testMode) document.title = `error: ${text}`;
}
