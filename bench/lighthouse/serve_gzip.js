// serve_gzip.js: serves a built web site on 127.0.0.1 compressed with gzip, as
// a real host sends it, for the first-visit measurement.
//
//   node serve_gzip.js DIRECTORY PORT
//
// Prints "ready <url>" once it listens. Every text and wasm file goes out
// gzip-compressed (level 9, made once per file); pictures go as they are.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');

const [root, port] = [path.resolve(process.argv[2] || '.'), Number(process.argv[3] || 0)];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// Already compressed: gzip would only add its header.
const AS_IS = new Set(['.png']);

const compressed = new Map();

function body(file) {
  if (!compressed.has(file)) {
    compressed.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  }
  return compressed.get(file);
}

const server = http.createServer((request, response) => {
  const urlPath = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = path.join(root, path.normalize(urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath));
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  const ext = path.extname(file);
  const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
  const gzip = !AS_IS.has(ext) && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
  if (gzip) {
    headers['Content-Encoding'] = 'gzip';
    headers.Vary = 'Accept-Encoding';
  }
  const bytes = gzip ? body(file) : fs.readFileSync(file);
  headers['Content-Length'] = bytes.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : bytes);
});

server.listen(port, '127.0.0.1', () => {
  console.log(`ready http://127.0.0.1:${server.address().port}/`);
});
