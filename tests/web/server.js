// A tiny static server for the site folder on 127.0.0.1, with files that a
// test can replace or hide (a damaged or missing music file).
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
};

async function serveSite(root) {
  const replaced = new Map();  // URL path -> bytes, or null for a missing file
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (name === '/') name = '/index.html';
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
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(name)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    response.end(bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    replace(name, bytes) { replaced.set(name, bytes); },
    restore() { replaced.clear(); },
    close() { return new Promise((resolve) => server.close(resolve)); },
  };
}

module.exports = { serveSite };
