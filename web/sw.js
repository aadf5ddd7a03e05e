// The page's service worker: one version of the page, cached whole, so a visit after the
// first starts with no network at all.
//
// - Install: every file the page needs to start is fetched, checked against its SHA-256
//   and put in the cache named after this version; one file that fails or differs (the
//   server moved on to another version meanwhile) fails the install, and the version
//   before stays. The other scripts' fonts (fonts/) are cached when the game first asks
//   for them, checked the same way; those an older version had cached are fetched again
//   at install, so an update keeps a player's fonts offline.
// - A new version waits until no page of the old one is open, then takes over and drops
//   the old caches: a page gets every file from the version it started with.
// - Only this site's caches ("catarena-...") are touched, never IndexedDB (the saved game).
//
// The build stamps the two lines below (tools/web/site.py).
const VERSION = "dev";
const FILES = {};

const PREFIX = "catarena-";
const CACHE = PREFIX + VERSION;
const SCOPE = new URL("./", self.location).href;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

// The file of this version at `path`, from the network, or an error naming what is wrong.
async function fetchChecked(path) {
  const response = await fetch(new Request(SCOPE + path, { cache: "no-cache" }));
  if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
  const body = await response.arrayBuffer();
  const digest = hex(await crypto.subtle.digest("SHA-256", body));
  if (digest !== FILES[path].sha256) throw new Error(`${path} is not the file of version ${VERSION}`);
  const headers = new Headers();
  const type = response.headers.get("Content-Type");
  if (type) headers.set("Content-Type", type);
  headers.set("Content-Length", String(body.byteLength));
  return new Response(body, { status: 200, headers });
}

const cacheKey = (path) => SCOPE + path;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const wanted = new Set(Object.keys(FILES).filter((path) => !FILES[path].lazy));
    // The fonts an older version fetched for this player, as far as this version has them.
    for (const name of await caches.keys()) {
      if (!name.startsWith(PREFIX) || name === CACHE) continue;
      for (const request of await (await caches.open(name)).keys()) {
        const path = request.url.startsWith(SCOPE) ? request.url.slice(SCOPE.length) : "";
        if (FILES[path] && FILES[path].lazy) wanted.add(path);
      }
    }
    await Promise.all([...wanted].map(async (path) => {
      if (await cache.match(cacheKey(path))) return; // an install tried before got it
      await cache.put(cacheKey(path), await fetchChecked(path));
    }));
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    // The page of a first visit came from the network: it uses this version from now on.
    await self.clients.claim();
  })());
});

// The page's path of a request, or null for what is not a file of this version.
function pathOf(request) {
  if (request.method !== "GET" || !request.url.startsWith(SCOPE)) return null;
  let path = new URL(request.url).pathname.slice(new URL(SCOPE).pathname.length);
  if (path === "" && request.mode === "navigate") path = "index.html";
  return Object.prototype.hasOwnProperty.call(FILES, path) ? path : null;
}

self.addEventListener("fetch", (event) => {
  const path = pathOf(event.request);
  if (!path) return; // the network, as without a service worker
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const cached = await cache.match(cacheKey(path));
    if (cached) return cached;
    try {
      const response = await fetchChecked(path);
      await cache.put(cacheKey(path), response.clone());
      return response;
    } catch (error) {
      // Offline, or the server has another version: never a file of that one.
      return new Response(String(error.message || error), { status: 503, headers: { "Content-Type": "text/plain" } });
    }
  })());
});
