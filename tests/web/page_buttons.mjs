// What the page's test hook says of the drawn buttons and frames, for tests that tap
// the game's own buttons where the last frame drew them.
import { waitFor } from "./harness.mjs";

// The buttons the last frame drew, by name (CSS pixels from the page's top left).
export async function buttons(page) {
  const list = await page.evaluate(() => window.catarenaTest.buttons());
  return Object.fromEntries(list.map((b) => [b.name, b]));
}

export const waitForButtons = (page, predicate, timeout, what) => waitFor(what, timeout, () => buttons(page),
  { accept: predicate, show: (last) => `buttons: ${Object.keys(last).join(", ")}` });

export const centre = (r) => ({ x: r.x + r.width / 2, y: r.y + r.height / 2 });

const frame = async (page) => (await page.evaluate(() => window.catarenaTest.state())).frame;

// Waits until the game has drawn `n` more frames: what a tap did is on screen by then.
export async function framesPass(page, n) {
  const until = (await frame(page)) + n;
  await page.waitForFunction((f) => window.catarenaTest.state().frame >= f, { timeout: 20000, polling: 50 }, until);
}
