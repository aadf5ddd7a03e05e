// The page as a site: what the server hands out (only the page's own folder, compressed),
// the first visit's bytes and fonts, installing it, a second visit with the network off,
// and a new version published while a visit is open.
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, renameSync, rmSync, symlinkSync, writeFileSync, appendFileSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { check, navigate, openPage, siteOf, sleep, startServer, waitFor, waitForPage, within } from "./harness.mjs";

const kFirstFrameMs = 60000;
// What the first lobby frame may cost on the wire (the page's budget).
const kFirstFrameBytes = 1.5 * 1024 * 1024;

// GET (or HEAD) `url` with `headers`; resolves with { status, headers, body }.
function get(url, headers = {}, method = "GET") {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", reject);
    req.end();
  });
}

// Opens the page and waits for its first frame (the loading screen goes) and, with
// test=1, the read-only hook. Resolves with { page, log, ms }.
async function visit(ctx, url, options = {}) {
  const { page, log } = await openPage(ctx.browser, options);
  if (options.prepare) await options.prepare(page);
  const start = Date.now();
  await navigate(page, url);
  await within("the tab to come to the front", 10000, page.bringToFront());
  await started(page, log, url);
  return { page, log, ms: Date.now() - start };
}

// The page's first frame (its loading screen goes) and, with test=1, the hook.
async function started(page, log, url) {
  try {
    await waitForPage(page, "the first frame", kFirstFrameMs,
      () => document.getElementById("loading")?.classList.contains("hidden"), { polling: 50 });
  } catch (error) {
    const text = await within("the page's message", 5000,
      page.evaluate(() => document.getElementById("message")?.textContent)).catch(() => "");
    throw new Error(`${error.message} (page says "${text}"; ${log.errors.join(" | ")})`);
  }
  if (/[?&]test=1/.test(url))
    await waitForPage(page, "the test hook", 15000,
      () => window.catarenaTest && typeof window.catarenaTest.state === "function");
}

const state = (page) => page.evaluate(() => window.catarenaTest.state());

// Resolves once the page's service worker is active (it has cached its version).
const serviceWorkerReady = (page) => waitFor("the service worker to be active", 60000, () =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !!(registration && registration.active && registration.active.state === "activated");
  }));

// Presses a button where the last frame drew it, with the mouse, as a person clicks.
async function press(page, name) {
  const button = await waitFor(`the button ${name}`, 20000, async () =>
    (await page.evaluate(() => window.catarenaTest.buttons())).find((b) => b.name === name));
  await page.mouse.click(button.x + button.width / 2, button.y + button.height / 2);
}

// From the lobby through PLAY: resolves with the scene the press led to ("guide" the
// first time, the match once the guide was seen: the stored "guide" flag).
async function pressPlay(page) {
  await waitFor("the lobby", 20000, async () => (await state(page)).scene === "lobby");
  await press(page, "BtnStart");
  return (await waitFor("PLAY to leave the lobby", 20000, async () => {
    const s = await state(page);
    return s.scene !== "lobby" && s;
  })).scene;
}

// Milliseconds of the newest file of the saved game in IndexedDB (IDBFS's entries for
// /data: the store and its journal), or 0.
const savedAt = (page) => page.evaluate(async () => {
  const req = (r) => new Promise((ok, ko) => { r.onsuccess = () => ok(r.result); r.onerror = () => ko(r.error); });
  if (!(await indexedDB.databases()).some((d) => d.name === "/data")) return 0;
  const db = await req(indexedDB.open("/data"));
  let newest = 0;
  for (const store of db.objectStoreNames) {
    for (const entry of await req(db.transaction(store).objectStore(store).getAll()))
      if (entry && entry.timestamp && entry.contents) newest = Math.max(newest, new Date(entry.timestamp).getTime());
  }
  db.close();
  return newest;
});

// Sees the guide once and waits until the store's write of it is in IndexedDB.
async function seeTheGuide(page) {
  const before = await savedAt(page);
  const scene = await pressPlay(page);
  check(scene === "guide", `the first PLAY of a new player led to "${scene}", not the guide`);
  await press(page, "BtnCloseGuide");
  await waitFor("the guide's flag in IndexedDB", 20000, async () => (await savedAt(page)) > before);
}

// Shows `text` the way a name is shown (the hook shapes it as a label would) until no
// glyph is missing; resolves with the missing count each time it was looked at.
async function showUntilDrawn(page, text, timeoutMs = 30000) {
  const counts = [];
  await waitFor(`"${text}" to find all its glyphs`, timeoutMs, async () => {
    const n = await page.evaluate((t) => window.catarenaTest.missingGlyphs(t), text);
    counts.push(n);
    return n === 0;
  });
  return counts;
}

// The responses to the requests of the page's newest document (made since the main
// frame's last navigation): path below the site, status, whether the service worker
// answered, and with `site` the body. A response the document before got is left out: a
// navigation cuts its body off, and DevTools then never says it ended (reading it waits
// for ever).
function recordResponses(page, site) {
  const seen = [];
  const requests = new Set();
  page.on("request", (req) => {
    if (req.isNavigationRequest() && (!req.frame() || req.frame() === page.mainFrame())) {
      requests.clear();
      seen.length = 0;
    }
    requests.add(req);
  });
  page.on("response", (res) => {
    const url = new URL(res.url());
    if (!url.protocol.startsWith("http") || !requests.has(res.request())) return;
    const entry = { path: url.pathname.replace(/^\//, "") || "index.html", status: res.status(),
      fromServiceWorker: res.fromServiceWorker(), body: null };
    if (site) entry.body = res.buffer().catch(() => null);
    seen.push(entry);
  });
  return seen;
}

// Every response came from the service worker with the bytes of `dir`'s file.
async function sameAsFolder(seen, dir, what) {
  check(seen.length > 0, `${what}: no responses`);
  for (const r of seen) {
    check(r.status === 200, `${what}: ${r.path} answered ${r.status}`);
    check(r.fromServiceWorker, `${what}: ${r.path} did not come from the service worker`);
    const body = await within(`${what}: the body of ${r.path}`, 30000, r.body);
    check(body && Buffer.compare(body, readFileSync(path.join(dir, r.path))) === 0,
      `${what}: ${r.path} is not the file of ${path.basename(dir)}`);
  }
}

// The versions of the service worker in a browser context, as DevTools sees them.
async function watchServiceWorkers(context) {
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  const versions = new Map();
  cdp.on("ServiceWorker.workerVersionUpdated", ({ versions: list }) => {
    for (const v of list) versions.set(v.versionId, v);
  });
  await cdp.send("ServiceWorker.enable");
  return { versions, close: () => page.close().catch(() => {}) };
}

// A copy of the built page in a folder of its own, served through a link that can be
// switched to another folder (publishing a new version as a host would).
function publishable(ctx) {
  const dir = mkdtempSync(path.join(os.tmpdir(), "catarena-site-"));
  const link = path.join(dir, "current");
  const copy = (name) => {
    const target = path.join(dir, name);
    cpSync(siteOf(ctx.build), target, { recursive: true });
    return target;
  };
  const publish = (target) => {
    const next = path.join(dir, "next");
    symlinkSync(target, next);
    renameSync(next, link);
  };
  return { dir, link, copy, publish, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

export const tests = [
  {
    name: "site.serves_only_the_page_compressed",
    async run(ctx) {
      const site = siteOf(ctx.build);
      for (const name of ["CMakeCache.txt", "compile_commands.json", "build.ninja", "catarena-sim.js",
        "catarena.wasm.br", "../CMakeCache.txt", "%2e%2e/CMakeCache.txt"]) {
        const r = await get(ctx.url + name);
        check(r.status === 404, `${name} answered ${r.status} (only the page's own files are served)`);
      }
      const types = { "index.html": /^text\/html/, "catarena.js": /^text\/javascript/, "catarena.wasm": /^application\/wasm$/,
        "catarena.data": /^application\/octet-stream$/, "fonts.json": /^application\/json$/,
        "manifest.webmanifest": /^application\/manifest\+json$/, "sw.js": /^text\/javascript/,
        "fonts/NotoSansThai-Regular.ttf": /^font\/ttf$/, "favicon.ico": /^image\/x-icon$/,
        "icons/catarena-192.png": /^image\/png$/ };
      const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, identity: (b) => b };
      const wire = {};
      for (const [name, type] of Object.entries(types)) {
        const file = readFileSync(path.join(site, name));
        for (const [accept, want] of [["br, gzip", "br"], ["gzip", "gzip"], ["identity", "identity"], [undefined, "identity"],
          ["br;q=0, gzip", "gzip"]]) {
          const r = await get(ctx.url + name, accept ? { "Accept-Encoding": accept } : {});
          const got = r.headers["content-encoding"] || "identity";
          check(r.status === 200, `${name}: HTTP ${r.status}`);
          check(type.test(r.headers["content-type"] || ""), `${name}: Content-Type ${r.headers["content-type"]}`);
          check(/Accept-Encoding/i.test(r.headers.vary || ""), `${name}: no Vary: Accept-Encoding`);
          check(r.headers["cache-control"] === "no-cache", `${name}: Cache-Control ${r.headers["cache-control"]}`);
          // PNG icons are not worth compressing: those stay as they are whatever is asked.
          const expect = /\.(png|ico)$/.test(name) ? "identity" : want;
          check(got === expect, `${name} with Accept-Encoding "${accept}": Content-Encoding ${got}, want ${expect}`);
          check(Number(r.headers["content-length"]) === r.body.length, `${name}: Content-Length is not the body's`);
          check(Buffer.compare(decode[got](r.body), file) === 0, `${name} (${got}) does not decode to the file`);
          if (accept === "br, gzip") wire[name] = r.body.length;
          if (accept === "br, gzip") {
            const again = await get(ctx.url + name, { "Accept-Encoding": accept, "If-None-Match": r.headers.etag });
            check(again.status === 304 && again.body.length === 0, `${name}: a second look with its ETag got ${again.status}`);
          }
        }
      }
      const head = await get(ctx.url + "catarena.wasm", { "Accept-Encoding": "br" }, "HEAD");
      check(head.status === 200 && head.body.length === 0 && head.headers["content-encoding"] === "br", "HEAD of catarena.wasm");
      // A build folder is not a page's folder.
      const refused = spawnSync("python3", [path.join(ctx.root, "scripts", "serve-web.py"), "--port", "0", "--dir", ctx.build],
        { encoding: "utf8", timeout: 20000 });
      check(refused.status !== 0 && /build folder/.test(refused.stderr), `serve-web.py served the build folder: ${refused.stderr}`);
      ctx.note(`brotli: wasm ${(wire["catarena.wasm"] / 1024).toFixed(0)} kB, data ${(wire["catarena.data"] / 1024).toFixed(0)} kB, ` +
        `js ${(wire["catarena.js"] / 1024).toFixed(0)} kB`);
    },
  },
  {
    name: "site.first_visit_is_small_and_fetches_a_script_font_only_when_shown",
    async run(ctx) {
      const context = await ctx.browser.createBrowserContext(); // nothing cached
      try {
        let wire = 0, firstFrame = false, firstFrameBytes = 0;
        const fonts = [];
        const { page, log } = await visit(ctx, `${ctx.url}index.html?seed=1&test=1`, {
          context, serviceWorker: true,
          async prepare(p) {
            const cdp = await p.createCDPSession();
            await cdp.send("Network.enable");
            cdp.on("Network.loadingFinished", (e) => { wire += e.encodedDataLength; });
            p.on("request", (req) => { if (/\/fonts(\/|\.json)/.test(req.url())) fonts.push(new URL(req.url()).pathname); });
            await p.exposeFunction("catarenaBenchFirstFrame", () => { firstFrame = true; firstFrameBytes = wire; });
            await p.evaluateOnNewDocument(() => {
              new MutationObserver(() => {
                if (document.getElementById("loading")?.classList.contains("hidden")) window.catarenaBenchFirstFrame();
              }).observe(document, { attributes: true, subtree: true, attributeFilter: ["class"] });
            });
          },
        });
        await waitFor("the first frame's byte count", 5000, async () => firstFrame);
        ctx.note(`${(firstFrameBytes / 1024).toFixed(0)} kB on the wire before the first frame`);
        check(firstFrameBytes <= kFirstFrameBytes,
          `${(firstFrameBytes / 1048576).toFixed(2)} MB before the first lobby frame (budget 1.5 MB)`);
        // The lobby's names are Latin: a few seconds of it fetch no font.
        const s0 = await state(page);
        await waitFor("two seconds of the lobby", 20000, async () => (await state(page)).gameTime > s0.gameTime + 2);
        check(fonts.length === 0, `the Latin lobby fetched ${fonts.join(", ")}`);
        // A name in a script shown for the first time fetches that script's fonts only.
        const scripts = [
          { text: "แมวน้อย", files: ["NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf"] },
          { text: "बिल्ली", files: ["NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"] },
          // Cyrillic is in the UI font, but not in its subset: the full face comes, over the subset.
          { text: "Мурка", files: ["Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf"] },
          { text: "小猫", files: ["DroidSansFallbackFull.ttf"] },
        ];
        for (const { text, files } of scripts) {
          fonts.length = 0;
          const counts = await showUntilDrawn(page, text);
          check(counts[0] > 0, `"${text}" drew before its font came`);
          const got = fonts.filter((f) => f !== "/fonts.json").map((f) => path.basename(f)).sort();
          check(JSON.stringify(got) === JSON.stringify([...files].sort()), `"${text}" fetched ${got.join(", ") || "nothing"}, ` +
            `want ${files.join(", ")}`);
        }
        // Latin text is still whole once the full UI font replaced its subset.
        check((await page.evaluate(() => window.catarenaTest.missingGlyphs("Kitty Cat ñandú Łódź"))) === 0,
          "Latin text misses glyphs after the full UI font came");
        check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      } finally {
        await context.close();
      }
    },
  },
  {
    name: "site.installable_from_its_manifest_with_the_game_icon",
    async run(ctx) {
      // The browser's own profile: a context of its own is incognito, where nothing installs.
      {
        const { page, log } = await visit(ctx, `${ctx.url}index.html?seed=1`, { serviceWorker: true });
        await serviceWorkerReady(page);
        const cdp = await page.createCDPSession();
        const manifest = await cdp.send("Page.getAppManifest");
        check(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
        const m = JSON.parse(manifest.data);
        check(m.name === "catarena" && m.short_name === "catarena", `manifest names ${m.name} / ${m.short_name}`);
        check(m.display === "fullscreen" && m.orientation === "landscape", `display ${m.display}, orientation ${m.orientation}`);
        check(/^#[0-9a-f]{6}$/i.test(m.theme_color) && /^#[0-9a-f]{6}$/i.test(m.background_color), "theme colours");
        check(new URL(m.start_url, manifest.url).href === ctx.url, `start_url ${m.start_url}`);
        const installable = await waitFor("an installable page", 20000, async () => {
          const r = await cdp.send("Page.getInstallabilityErrors");
          return r.installabilityErrors.length === 0 ? r : (await sleep(200), null);
        });
        check(installable.installabilityErrors.length === 0, "not installable");
        // The icons are the game's own cat badge at the sizes the manifest says.
        const sizes = [];
        for (const icon of m.icons) {
          const [w, h] = icon.sizes.split("x").map(Number);
          const look = await page.evaluate(async (src) => {
            const img = new Image();
            img.src = src;
            await img.decode();
            const c = document.createElement("canvas");
            c.width = img.width;
            c.height = img.height;
            const g = c.getContext("2d");
            g.drawImage(img, 0, 0);
            const d = g.getImageData(0, 0, c.width, c.height).data;
            const at = (x, y) => Array.from(d.slice((y * c.width + x) * 4, (y * c.width + x) * 4 + 4));
            const colours = new Set();
            for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 200) colours.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | d[i + 2] >> 4);
            // The face's ginger fur on its left cheek, transparent corners.
            return { width: img.width, height: img.height, corner: at(1, 1),
              fur: at(Math.round(c.width * 0.3), Math.round(c.height * 0.6)),
              colours: colours.size };
          }, new URL(icon.src, manifest.url).href);
          check(look.width === w && look.height === h, `${icon.src} is ${look.width}x${look.height}, the manifest says ${icon.sizes}`);
          check(look.corner[3] === 0, `${icon.src}: the corner is not transparent`);
          const [r, g, b] = look.fur;
          check(r > 200 && g > 90 && g < 200 && b < 120, `${icon.src}: no ginger fur on the cheek (${look.fur})`);
          check(look.colours >= 30, `${icon.src}: only ${look.colours} colours`);
          sizes.push(icon.sizes);
        }
        check(sizes.includes("192x192") && sizes.includes("512x512"), `icons ${sizes.join(", ")}`);
        ctx.note(`installable; icons ${sizes.join(", ")}`);
        check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
        await page.close();
      }
    },
  },
  {
    name: "site.second_visit_with_the_network_off_reaches_the_lobby",
    async run(ctx) {
      const site = publishable(ctx);
      const copy = site.copy("a");
      site.publish(copy);
      const server = await startServer(ctx.root, site.link);
      const context = await ctx.browser.createBrowserContext();
      try {
        // The first visit: the player sees the guide and a name in Thai.
        const first = await visit({ ...ctx }, `${server.url}index.html?seed=1&test=1`, { context, serviceWorker: true });
        await serviceWorkerReady(first.page);
        await seeTheGuide(first.page);
        await showUntilDrawn(first.page, "แมวน้อย");
        await first.page.close();
        // The network is off: the page's requests fail and the server is gone.
        await server.stop();
        const { page, log } = await openPage(ctx.browser, { context, serviceWorker: true });
        await page.setOfflineMode(true);
        const seen = recordResponses(page, copy);
        const start = Date.now();
        await navigate(page, `${server.url}index.html?seed=1&test=1`, "the offline visit to load");
        await started(page, log, "?test=1");
        const ms = Date.now() - start;
        ctx.note(`offline: the lobby in ${ms} ms`);
        // The saved game is there (no guide), and so is the Thai font the first visit fetched.
        const scene = await pressPlay(page);
        check(scene !== "guide", "the guide came again: the saved game is gone");
        await showUntilDrawn(page, "แมวน้อย");
        await sameAsFolder(seen, copy, "offline visit");
        check(seen.some((r) => r.path === "fonts/NotoSansThai-Regular.ttf"), "the Thai font was not asked for offline");
        check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      } finally {
        await context.close();
        await server.stop();
        site.remove();
      }
    },
  },
  {
    // A player who reloads while the page is still starting (its files half read from the
    // service worker) gets the whole page again, every file of the one version.
    name: "site.a_reload_during_the_start_gets_the_whole_page_again",
    async run(ctx) {
      const site = publishable(ctx);
      const a = site.copy("a");
      site.publish(a);
      const server = await startServer(ctx.root, site.link);
      const context = await ctx.browser.createBrowserContext();
      try {
        const url = `${server.url}index.html?seed=1&test=1`;
        const first = await visit(ctx, url, { context, serviceWorker: true });
        await serviceWorkerReady(first.page);
        await first.page.close();
        // The next visit, on a slow phone: reloaded as soon as the game's code starts to arrive.
        const { page, log } = await openPage(ctx.browser, { context, serviceWorker: true });
        const cdp = await page.createCDPSession();
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 8 });
        const seen = recordResponses(page, a);
        const arriving = new Promise((resolve) => page.on("response", (r) => {
          if (/catarena\.(wasm|data)$/.test(r.url())) resolve();
        }));
        // That navigation ends in the reload (puppeteer may call it interrupted).
        const going = navigate(page, url, "the next visit to start loading").catch(() => {});
        await within("the game's files to start arriving", 60000, arriving);
        await navigate(page, null, "the reload during the start");
        await going;
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
        await started(page, log, url);
        await sameAsFolder(seen, a, "the reload during the start");
        for (const file of ["index.html", "catarena.wasm", "catarena.data", "catarena.js"])
          check(seen.some((r) => r.path === file), `the reload did not load ${file}`);
        ctx.note(`the reload: ${seen.length} files of a`);
        check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      } finally {
        await within("the test's browser context to close", 20000, context.close());
        await server.stop();
        site.remove();
      }
    },
  },
  {
    name: "site.new_version_replaces_the_whole_set_at_the_next_visit",
    async run(ctx) {
      // Two versions of the page: b has another index.html and other Thai and Devanagari
      // fonts (a few bytes more at their ends), published with the build's own step.
      const site = publishable(ctx);
      const a = site.copy("a"), b = site.copy("b");
      appendFileSync(path.join(b, "index.html"), "<!-- version b -->\n");
      for (const font of ["NotoSansThai-Regular.ttf", "NotoSansDevanagari-Regular.ttf"])
        appendFileSync(path.join(b, "fonts", font), Buffer.alloc(64));
      const stamped = spawnSync("python3", [path.join(ctx.root, "tools", "web", "site.py"), b], { encoding: "utf8" });
      check(stamped.status === 0, `site.py: ${stamped.stderr}`);
      site.publish(a);
      const server = await startServer(ctx.root, site.link);
      const context = await ctx.browser.createBrowserContext();
      const workers = await watchServiceWorkers(context);
      try {
        const url = `${server.url}index.html?seed=1&test=1`;
        const first = await visit(ctx, url, { context, serviceWorker: true });
        await serviceWorkerReady(first.page);
        await seeTheGuide(first.page);
        await showUntilDrawn(first.page, "แมวน้อย");

        // b is published while the visit is open; the player switches to another tab and
        // back, and the page looks for a new version: b installs and waits.
        site.publish(b);
        const other = await within("another tab to open", 30000, context.newPage());
        await within("the other tab to come to the front", 10000, other.bringToFront());
        await within("the game's tab to come to the front again", 10000, first.page.bringToFront());
        const waiting = await waitFor("the new version installed and waiting", 90000, async () =>
          [...workers.versions.values()].find((v) => v.status === "installed"));

        // The open visit stays on a: a's Devanagari font is no longer on the server and b's
        // is refused, never mixed in (its bold face, the same in both, is taken).
        const refused = [];
        first.page.on("response", (r) => { if (/NotoSansDevanagari-Regular/.test(r.url())) refused.push(r.status()); });
        await first.page.evaluate(() => window.catarenaTest.missingGlyphs("बिल्ली"));
        await waitFor("the page to say the Devanagari font did not load", 30000, async () =>
          first.log.lines.some((l) => /NotoSansDevanagari fonts did not load/.test(l)));
        check(refused.length > 0 && refused.every((st) => st === 503), `the Devanagari font answered ${refused.join(", ")}`);
        check((await first.page.evaluate(() => window.catarenaTest.missingGlyphs("बिल्ली"))) > 0, "b's Devanagari font was used");
        // Reloaded while b waits, the visit is a's whole, from a's cache.
        const reloaded = recordResponses(first.page, a);
        await navigate(first.page, null, "the reload while b waits");
        await started(first.page, first.log, url);
        await showUntilDrawn(first.page, "แมวน้อย");
        await sameAsFolder(reloaded, a, "the reload while b waits");
        await within("the old version's tab to close", 30000, first.page.close());
        await within("the other tab to close", 30000, other.close());

        // With no page of a open, b takes over; the next visit gets b whole (the Thai font
        // the player had included) and keeps the saved game.
        await waitFor("the new version to take over once no page of the old one is open", 60000, async () =>
          workers.versions.get(waiting.versionId)?.status === "activated");
        const { page, log } = await openPage(ctx.browser, { context, serviceWorker: true });
        const seen = recordResponses(page, b);
        await navigate(page, url, "the next visit to load");
        await started(page, log, url);
        await showUntilDrawn(page, "แมวน้อย");
        await showUntilDrawn(page, "बिल्ली");
        const scene = await pressPlay(page);
        check(scene !== "guide", "the guide came again: the saved game is gone");
        await sameAsFolder(seen, b, "the next visit");
        for (const file of ["index.html", "catarena.wasm", "catarena.data", "catarena.js", "fonts/NotoSansThai-Regular.ttf",
          "fonts/NotoSansDevanagari-Regular.ttf"])
          check(seen.some((r) => r.path === file), `the next visit did not load ${file}`);
        const caches = await within("the page's list of caches", 10000, page.evaluate(() => caches.keys()));
        check(caches.length === 1, `caches after the update: ${caches.join(", ")}`);
        ctx.note(`a reload while b waited: ${reloaded.length} files of a; the next visit: ${seen.length} files of b (${caches[0]})`);
        check(log.errors.length === 0, `console errors: ${log.errors.join(" | ")}`);
      } finally {
        await workers.close();
        await within("the test's browser context to close", 20000, context.close());
        await server.stop();
        site.remove();
      }
    },
  },
];
