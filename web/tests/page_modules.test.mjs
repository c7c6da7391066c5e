// The page's modules that need no browser, in node: the query's values, the show's states and
// the play clock.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PlayClock } from '../page/play_clock.js';
import { parseFrom, parsePosition, parseSize } from '../page/query_values.js';
import { ShowStates, State } from '../page/show_states.js';

describe('query values', () => {
  test('sizes from 1x1 to the show\'s own size, and nothing else', () => {
    const cases = [
      ['1x1', { width: 1, height: 1 }], ['1920x1080', { width: 1920, height: 1080 }],
      ['064x036', { width: 64, height: 36 }],
      ['0x5', null], ['5x0', null], ['1921x1080', null], ['1920x1081', null], ['64X36', null], ['64x', null],
      [' 64x36', null], ['64x36 ', null], ['-64x36', null], ['64.5x36', null], ['100000x1', null], ['', null],
    ];
    for (const [text, size] of cases) {
      if (size) assert.deepEqual(parseSize(text, 1920, 1080), size, text);
      else assert.throws(() => parseSize(text, 1920, 1080), /^Error: size must be WxH between 1x1 and 1920x1080/, text);
    }
  });

  test('positions are whole numbers of bytes that fit 32 bits', () => {
    for (const [text, position] of [['0', 0], ['38650752', 38650752], ['4294967295', 4294967295]])
      assert.equal(parsePosition(text), position, text);
    for (const text of ['4294967296', '9999999999', '-3', '1.5', '1e3', '0x10', '', ' 1', '12345678901'])
      assert.throws(() => parsePosition(text), /^Error: position must be a whole number/, text);
  });

  test('the start time lies in the song', () => {
    for (const [text, from] of [[null, 0], ['0', 0], ['108', 108], ['109.5', 109.5]])
      assert.equal(parseFrom(text, 109.6), from, String(text));
    for (const text of ['109.6', '200', '-1', 'abc', 'NaN', 'Infinity'])
      assert.throws(() => parseFrom(text, 109.6), /^Error: from must be between 0 and 109.6 seconds/, text);
  });
});

describe('show states', () => {
  test('a start, a start given up, and a stop, each announced once', () => {
    const entered = [];
    const states = new ShowStates((state) => entered.push(state));
    assert.ok(states.move(State.start, State.starting));
    assert.ok(states.move(State.starting, State.start));  // Escape while starting
    assert.ok(states.move(State.start, State.starting));
    assert.ok(states.move(State.starting, State.running));
    assert.ok(states.is(State.running));
    assert.ok(states.move(State.running, State.start));
    assert.deepEqual(entered, ['start', 'starting', 'start', 'starting', 'running', 'start']);
  });

  test('a move from a state the show has left changes nothing', () => {
    const entered = [];
    const states = new ShowStates((state) => entered.push(state));
    assert.equal(states.move(State.running, State.start), false);  // a stop before any start
    assert.equal(states.move(State.starting, State.running), false);  // a start that came late
    assert.ok(states.is(State.start));
    assert.deepEqual(entered, ['start']);
  });

  test('a move the table does not hold, or a state it does not name, throws', () => {
    const states = new ShowStates();
    assert.throws(() => states.move(State.start, State.running), /cannot move from start to running/);
    assert.throws(() => states.move(State.running, State.starting), /cannot move from running to starting/);
    assert.throws(() => states.move(State.start, 'Starting'), /no state "Starting"/);
    assert.throws(() => states.is('stopped'), /no state "stopped"/);
    assert.ok(states.is(State.start));
  });
});

describe('play clock', () => {
  test('whole sample frames since the start, less the output latency, never decreasing', () => {
    const context = { currentTime: 10, sampleRate: 44100, outputLatency: 0.05 };
    const clock = new PlayClock(context, 10, 8);
    assert.equal(clock.position(), 0, 'before the latency has passed');
    context.currentTime = 11.05;
    assert.equal(clock.position(), 44100 * 8);
    context.currentTime = 11.05 + 1.5 / 44100;
    assert.equal(clock.position(), 44101 * 8, 'a part frame is not heard yet');
    context.outputLatency = 0.5;  // the latency grows: the position holds
    assert.equal(clock.position(), 44101 * 8);
    delete context.outputLatency;  // a browser without outputLatency
    context.currentTime = 12;
    assert.equal(clock.position(), 2 * 44100 * 8);
  });

  test('stops at the largest 32-bit position', () => {
    const context = { currentTime: 1e6, sampleRate: 44100 };
    assert.equal(new PlayClock(context, 0, 8).position(), 0xffffffff);
  });
});
