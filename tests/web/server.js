// A tiny static server for the site folder on 127.0.0.1, with files that a
// test can replace or hide (a damaged or missing music file) or hold back until
// it lets them go (a slow network); with
// `compressed`, it sends the site's precompressed .br or .gz files as a web
// server set up as the README says does.
'use strict';
const { spawn } = require('node:child_process');
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
};

// The precompressed file that the request accepts, if the site has one.
function precompressed(root, name, request) {
  const accepted = request.headers['accept-encoding'] || '';
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    const file = path.join(root, path.normalize(name + suffix));
    if (accepted.includes(encoding) && file.startsWith(root) && fs.existsSync(file)) {
      return { encoding, bytes: fs.readFileSync(file) };
    }
  }
  return null;
}

async function serveSite(root, options = {}) {
  const replaced = new Map();  // URL path -> bytes, or null for a missing file
  const requests = new Map();  // URL path -> how often it was asked for
  const held = new Map();  // URL path -> the promise of its release
  const server = http.createServer(async (request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'index.html';
    requests.set(name, (requests.get(name) || 0) + 1);
    if (held.has(name)) await held.get(name);
    const headers = { 'Content-Type': kTypes[path.extname(name)] || 'application/octet-stream',
      'Cache-Control': 'no-store' };
    const packed = options.compressed && !replaced.has(name) ? precompressed(root, name, request) : null;
    if (packed) {
      response.writeHead(200, { ...headers, 'Content-Encoding': packed.encoding, Vary: 'Accept-Encoding' });
      response.end(packed.bytes);
      return;
    }
    let bytes = replaced.has(name) ? replaced.get(name) : undefined;
    if (bytes === undefined) {
      const file = path.join(root, path.normalize(name));
      bytes = file.startsWith(root) && fs.existsSync(file) ? fs.readFileSync(file) : null;
    }
    if (bytes === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, headers);
    response.end(bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    replace(name, bytes) { replaced.set(name, bytes); },
    // Answers for `name` wait until the function returned is called.
    hold(name) {
      let release;
      held.set(name, new Promise((resolve) => { release = resolve; }));
      return () => {
        held.delete(name);
        release();
      };
    },
    restore() { replaced.clear(); },
    requests(name) { return requests.get(name) || 0; },
    // Kept-alive connections of a browser still open end too, so that closing never waits on them.
    close() {
      return new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      });
    },
  };
}

// The folder as `python3 -m http.server` serves it: each file with its Last-Modified and
// no cache header, as a plain static server does.
async function servePlainly(root) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', root, '0'],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (bytes) => {
      said += bytes;
      const port = /port (\d+)/.exec(said);
      if (port) resolve(port[1]);
    });
    server.on('exit', () => reject(new Error(`python3 -m http.server ended: ${said}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    close() {
      return new Promise((resolve) => {
        if (server.exitCode !== null || server.signalCode !== null) return resolve();
        server.on('exit', resolve);
        server.kill();
      });
    },
  };
}

module.exports = { serveSite, servePlainly };
