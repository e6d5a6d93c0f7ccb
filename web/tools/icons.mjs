// Draws the page's icons into a folder, as SVG and as PNG of the sizes the
// manifest names, from one description of the picture: ascending bars, as
// the sort leaves them, the one the search finds in another colour.
//   node web/tools/icons.mjs FOLDER
// PNG is written here, with zlib, so that no image tool is needed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const kBackground = [0x1f, 0x3a, 0x5f];
// x, y, width, height on a square of 100, within the middle 80 that a
// maskable icon keeps, and the colour.
const kBars = [
  [22, 60, 9, 16, [0xff, 0xff, 0xff]],
  [34, 52, 9, 24, [0xff, 0xff, 0xff]],
  [46, 44, 9, 32, [0xff, 0xff, 0xff]],
  [58, 36, 9, 40, [0xf5, 0xa6, 0x23]],
  [70, 28, 9, 48, [0xff, 0xff, 0xff]],
];
export const kPngSizes = [192, 512];

const hex = (rgb) => '#' + rgb.map((c) => c.toString(16).padStart(2, '0')).join('');

export function svg() {
  const bars = kBars.map(([x, y, w, h, rgb]) =>
    `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="${hex(rgb)}"/>`);
  return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">' +
         `<rect width="100" height="100" fill="${hex(kBackground)}"/>${bars.join('')}</svg>\n`;
}

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

// RGB, each pixel the mean of 4 x 4 samples, so that edges are smooth.
export function png(size) {
  const rows = Buffer.alloc(size * (1 + 3 * size));
  const colourAt = (u, v) => {
    for (const [x, y, w, h, rgb] of kBars) {
      if (u >= x && u < x + w && v >= y && v < y + h) return rgb;
    }
    return kBackground;
  };
  for (let py = 0; py < size; ++py) {
    const row = py * (1 + 3 * size);
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < 4; ++sy) {
        for (let sx = 0; sx < 4; ++sx) {
          const rgb = colourAt((px + (sx + 0.5) / 4) * 100 / size,
                               (py + (sy + 0.5) / 4) * 100 / size);
          for (let c = 0; c < 3; ++c) sum[c] += rgb[c];
        }
      }
      for (let c = 0; c < 3; ++c) rows[row + 1 + 3 * px + c] = Math.round(sum[c] / 16);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows)),
                        chunk('IEND', Buffer.alloc(0))]);
}

if (process.argv[1] && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  const folder = process.argv[2];
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'icon.svg'), svg());
  for (const size of kPngSizes) fs.writeFileSync(path.join(folder, `icon-${size}.png`), png(size));
}
