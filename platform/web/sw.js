// The site kept for reading without a network (a party hall's network is often
// down): each file from the network when there is one, so that a new version of
// the site replaces the kept one at once, and from the kept copy when there is none.
'use strict';
/* the PC's facts */
// The music file comes from the page, which has fetched it on the first visit. A party's
// page registers the worker with its pack file and its pack's name
// (sw.js?pack=FILE&name=NAME): the page hands over the file whose sheet the viewer shows,
// and only that one is kept, never one the network gave (it may be damaged, or cut short
// while it was written); the files are kept by the name, apart from another party's site
// on the same host.
const kParameters = new URL(self.location).searchParams;
const kKept = (kParameters.get('name') || 'wpinfo') + '-site';
const kSiteFiles = ['./', 'wpinfo-web.js', 'wpinfo-web.wasm', 'manifest.webmanifest', 'icon.svg'];
const kPackName = kParameters.get('pack');
const kPackFile = kPackName === null ? null : new URL(kPackName, self.location);
const kPackKey = kPackFile !== null && kPackFile.origin === self.location.origin
  ? kPackFile.origin + kPackFile.pathname : null;

// The first visit was not ours to see: the rest of the site is fetched once now.
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kKept)
    .then(function (kept) {
      return kept.addAll(kSiteFiles.map(function (name) { return new Request(name, { cache: 'no-cache' }); }));
    })
    .then(function () { return self.skipWaiting(); }));
});

function keep(key, bytes) {
  return caches.open(kKept).then(function (kept) { return kept.put(key, new Response(bytes)); });
}

self.addEventListener('message', function (event) {
  const message = event.data;
  if (!message) return;
  if (message.musicFile instanceof ArrayBuffer) {
    event.waitUntil(keep(new URL(wpinfoPc.musicFile, self.location).href, message.musicFile));
  } else if (message.packFile instanceof ArrayBuffer && kPackKey !== null) {
    event.waitUntil(keep(kPackKey, message.packFile));
  }
});

self.addEventListener('activate', function (event) { event.waitUntil(self.clients.claim()); });

// Past the browser's HTTP cache, which may keep a file by its age when the server sends
// no cache header (a plain static server): the server says whether it changed. A
// navigation's request takes no cache mode; its URL does. The page's no-store stands.
function revalidated(request) {
  const cache = request.cache === 'no-store' ? 'no-store' : 'no-cache';
  return fetch(request.mode === 'navigate' ? request.url : request, { cache: cache });
}

self.addEventListener('fetch', function (event) {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const key = url.origin + url.pathname;
  event.respondWith(revalidated(request)
    .then(function (response) {
      if (key === kPackKey) return response;  // the page's to keep
      const copy = response.clone();
      // A file the site no longer has is not played from the kept copy either.
      event.waitUntil(caches.open(kKept).then(function (kept) {
        return response.ok ? kept.put(key, copy) : kept.delete(key);
      }));
      return response;
    })
    .catch(function () {
      return caches.open(kKept).then(function (kept) { return kept.match(key); })
        .then(function (kept) { return kept || Response.error(); });
    }));
});
