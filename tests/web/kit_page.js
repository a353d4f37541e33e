'use strict';
// The page that `./build.sh kit PACK_DIR` made, in headless chromium: its title, its
// pictures against the ones render_screen drew for the pack, and its text's length.
//   node tests/web/kit_page.js build-kit/<name>
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { decodePng } = require('./png.js');
const s = require('./session.js');

async function expectPicture(page, png) {
  const expected = decodePng(fs.readFileSync(png));
  assert.ok(await s.canvasEquals(page, expected), `the canvas is not ${png}`);
}

// A link to the text's last line of its own (the browser's find for a text
// fragment) brings the view there from the first page: the text layer holds every line.
async function expectFarLineFound(page, count) {
  const texts = await page.evaluate(() => Array.from(document.querySelectorAll('#lines > div > div'))
    .map((line) => line.textContent));
  assert.equal(texts.length, count, 'the text layer does not hold every line');
  const index = texts.findLastIndex((line) => line.trim() && texts.indexOf(line) === texts.lastIndexOf(line));
  if (index < 17) return;  // a text of a page: nothing to find out of view
  await page.evaluate((text) => {
    const link = document.createElement('a');
    link.id = 'find';
    link.href = '#:~:text=' + encodeURIComponent(text);
    link.textContent = 'find';
    Object.assign(link.style, { position: 'fixed', left: 0, top: 0, zIndex: 1 });
    document.body.appendChild(link);
  }, texts[index].trim());
  await page.click('#find');
  await page.waitForFunction((line) => wpinfoPage.topLine() <= line && line < wpinfoPage.topLine() + 17, index,
                             { timeout: s.kWaitMs });
  await page.evaluate(() => document.getElementById('find').remove());
}

async function main(output) {
  const module = fs.readFileSync(path.join(output, 'site', 'WP_INFO.MOD'));
  const lines = module[module.length - 3] | module[module.length - 2] << 8;
  const names = fs.readFileSync(path.join(output, 'site', 'index.html'), 'utf8');
  const title = /<title>(.*)<\/title>/.exec(names)[1];
  const site = await s.serveSite(path.join(output, 'site'));
  const browser = await s.launchBrowser();
  try {
    const { page, errors } = await s.openPage(browser, site);
    assert.equal(await page.title(), title.replace(/&amp;/g, '&'));
    // A fresh music file: the sound dialog comes first.
    await expectPicture(page, path.join(output, 'sound-dialog.png'));
    await s.press(page, 'Escape');
    await expectPicture(page, path.join(output, 'first-screen.png'));
    await s.press(page, 'Home');
    await expectFarLineFound(page, lines);
    await s.press(page, 'End');
    assert.equal(await page.evaluate(() => wpinfoPage.topLine()), Math.max(0, lines - 17));
    assert.deepEqual(errors, []);
    // Esc ends it (the runtime's exit is no page error to look at) with the page's closing
    // line, as the pack's page words it.
    const closing = /<p id="end-line">([^<]*)</.exec(names)[1];
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => wpinfoPage.watch.ended !== null, null, { timeout: s.kWaitMs });
    assert.equal(await page.textContent('#end-line'), closing);
    assert.ok(await page.isVisible('#again'));
    console.log(`${output}: the page shows the pack's pictures and its ${lines} lines`);
  } finally {
    await browser.close();
    await site.close();
  }
}

main(process.argv[2]).catch((error) => {
  console.error(error);
  process.exit(1);
});
