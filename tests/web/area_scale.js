'use strict';
// What a page's device pixels must hold, worked out here and not by the scaling the
// page runs: each device pixel is the mean of the picture's pixels under it, each
// weighed by the area of it that the device pixel covers, rounded half up.
//
// Along an axis of `from` picture pixels shown on `to` device pixels, lengths are
// counted in 1/to of a picture pixel: picture pixel p spans [p * to, (p + 1) * to),
// device pixel d spans [d * from, (d + 1) * from). Every sum is a whole number below
// 2^53, and a quotient's distance from the next whole number is far above a double's
// error, so the rounding is exact.

// The picture pixels under device pixel `d`, with the length of each that it covers.
function covered(d, from, to) {
  const begin = d * from;
  const end = begin + from;
  const pieces = [];
  for (let p = Math.floor(begin / to); p * to < end; ++p) {
    const length = Math.min(end, (p + 1) * to) - Math.max(begin, p * to);
    if (length > 0) pieces.push([p, length]);
  }
  return pieces;
}

// `picture` ({ width, height, rgb }) on `width` x `height` device pixels, as RGB bytes.
function areaScaledRgb(picture, width, height) {
  const across = Array.from({ length: width }, (_, x) => covered(x, picture.width, width));
  const out = Buffer.alloc(width * height * 3);
  const area = picture.width * picture.height;  // a device pixel's, in those units squared
  for (let y = 0; y < height; ++y) {
    const down = covered(y, picture.height, height);
    for (let x = 0; x < width; ++x) {
      for (let channel = 0; channel < 3; ++channel) {
        let sum = 0;
        for (const [row, tall] of down) {
          for (const [column, wide] of across[x]) {
            sum += tall * wide * picture.rgb[(row * picture.width + column) * 3 + channel];
          }
        }
        out[(y * width + x) * 3 + channel] = Math.floor((2 * sum + area) / (2 * area));
      }
    }
  }
  return out;
}

module.exports = { areaScaledRgb };
