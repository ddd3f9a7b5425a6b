// sw.js: keeps every file of Tirrow's web build, so the game starts and plays
// with no network after its first visit.
//
//  [X] install: fetches the whole site, fresh from the server, into a cache
//      named after the site's content (the build fills in the name and the
//      list); a new build is a new cache, fetched in the background
//  [X] activate: takes over at once and drops older builds' caches; a page
//      that is already running holds all it needs in memory and plays on,
//      and its next load is the new build
//  [X] fetch: the site's files from the cache, anything else from the network;
//      the page's address with any query is the page itself
'use strict';

const CACHE = '@TIRROW_CACHE@';
const FILES = [
  '@TIRROW_FILES@',
];

const scope = new URL(self.registration.scope);
const KEPT = new Set(FILES.map((file) => new URL(file, scope).pathname));
const PAGE = new URL('index.html', scope).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // 'reload': never a file the browser's own cache kept from another build.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CACHE && name.startsWith('tirrow-')) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  const path = url.pathname === scope.pathname ? PAGE : url.pathname;
  if (!KEPT.has(path)) return;
  event.respondWith((async () => {
    const kept = await caches.open(CACHE).then((cache) => cache.match(path));
    return kept || fetch(request);
  })());
});
