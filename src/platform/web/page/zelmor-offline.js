// The page's service worker: it keeps the page, the program and its data, so that after one visit the
// game starts with no network (and from a phone's home screen). Every request goes to the network first,
// so a changed build is what a reload gets (tools/web serve), and what came is kept for the next time the
// network is not there. The high scores are not here: they live in the browser's storage (IndexedDB).
'use strict';

const CACHE = 'zelmor';
const FILES = ['./', 'index.html', 'zelmor-page.js', 'zelmor-share.js', 'zelmor.js', 'zelmor.wasm', 'manifest.webmanifest', 'zelmor.svg',
               'zelmor-192.png', 'zelmor-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// What a request is kept as: its address without the query (?seed=, ?replay= ... ask for the same page).
function keyOf(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  return url.href;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // A page's own address cannot be fetched with options; the rest is checked with the server every time.
  const fresh = request.mode === 'navigate' ? fetch(request) : fetch(request, { cache: 'no-cache' });
  event.respondWith(fresh.then((answer) => {
    if (answer.ok && answer.type === 'basic') {
      const copy = answer.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(keyOf(request), copy)));
    }
    return answer;
  }, () => caches.match(keyOf(request)).then((kept) => kept || Response.error())));
});
