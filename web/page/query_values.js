// The values the page's query gives, checked: each parser returns the value or throws an Error
// whose message is the one line the page shows. No DOM, so node's tests import it too.

// "WxH" with both at least 1 and at most the show's own size.
export function parseSize(text, maxWidth, maxHeight) {
  const match = /^(\d{1,5})x(\d{1,5})$/.exec(text);
  const width = match ? Number(match[1]) : 0;
  const height = match ? Number(match[2]) : 0;
  if (width < 1 || height < 1 || width > maxWidth || height > maxHeight)
    throw new Error(`size must be WxH between 1x1 and ${maxWidth}x${maxHeight}, not "${text}"`);
  return { width, height };
}

// A play position in bytes: a whole number that fits 32 bits.
export function parsePosition(text) {
  if (!/^\d{1,10}$/.test(text) || Number(text) > 0xffffffff)
    throw new Error(`position must be a whole number of bytes, not "${text}"`);
  return Number(text);
}

// Where in the song the show starts, in seconds: absent is 0; otherwise a number from 0 up to,
// not including, the song's length.
export function parseFrom(text, songSeconds) {
  const from = Number(text ?? 0);
  if (!(from >= 0 && from < songSeconds)) throw new Error(`from must be between 0 and ${songSeconds} seconds`);
  return from;
}
