'use strict';
// The browser target's figures: page load to the first full picture (cache empty,
// the site served with its precompressed files), key to the changed canvas, what
// a first visit transfers and the main thread's time for the music.
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const s = require('./session.js');

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1)];
}

// The whole site as a first visit transfers it: every file, the module included,
// as the build's .gz and .br copies.
function siteSize() {
  const size = { bytes: 0, gzipped: 0, brotli: 0 };
  for (const name of fs.readdirSync(s.kSite)) {
    if (name.endsWith('.gz') || name.endsWith('.br')) continue;
    const file = path.join(s.kSite, name);
    size.bytes += fs.statSync(file).size;
    size.gzipped += fs.statSync(file + '.gz').size;
    size.brotli += fs.statSync(file + '.br').size;
  }
  return size;
}

// A plain page of the same text, for the browser's own pace: the text in one
// <pre>, and the moment after the first frame that shows it, as the viewer's
// page takes its own.
function plainPage(lines) {
  const escaped = lines.join('\n').replace(/&/g, '&amp;').replace(/</g, '&lt;');
  return '<!doctype html><html lang="pl"><head><meta charset="utf-8"><title>plain</title></head>' +
    '<body style="margin:0;background:#000;color:#aaa"><pre>' + escaped + '</pre><script>' +
    'requestAnimationFrame(function () { setTimeout(function () { window.firstFrameMs = performance.now(); }, 0); });' +
    '</script></body></html>';
}

// Each site's page and a plain page of its text, in a fresh context, one after
// another in turn (a busy machine slows all alike): navigation start to the first
// frame that shows the picture (or the text).
async function pageLoads(browser, sites, rounds) {
  const loads = sites.map(() => ({ page: [], plain: [] }));
  const plainSites = [];
  for (const site of sites) {
    const { context, page } = await s.openPage(browser, site.server);
    const lines = await page.evaluate(() => Array.from(document.querySelectorAll('#lines > div > div'))
      .map((line) => line.textContent));
    await context.close();
    const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'wpinfo-plain-'));
    fs.writeFileSync(path.join(folder, 'index.html'), plainPage(lines));
    plainSites.push({ folder, server: await s.serveSite(folder), lines: lines.length });
  }
  const firstFrame = async (server, reached) => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(reached, null, { timeout: s.kWaitMs * 3 });
    const ms = await page.evaluate(reached);
    await context.close();
    return ms;
  };
  for (let round = 0; round < rounds; ++round) {
    for (const [at, site] of sites.entries()) {
      loads[at].page.push(await firstFrame(site.server, () => window.wpinfoPage && wpinfoPage.watch.firstFrameMs));
      loads[at].plain.push(await firstFrame(plainSites[at].server, () => window.firstFrameMs));
    }
  }
  for (const plain of plainSites) {
    await plain.server.close();
    fs.rmSync(plain.folder, { recursive: true, force: true });
  }
  return loads.map((load, at) => ({ ...load, lines: plainSites[at].lines }));
}

// Lighthouse's mobile profile as far as the page can feel it: a phone's screen and
// touch, and the CPU four times slower. Each run a fresh context: the long tasks
// (over 50 ms) before the first picture, the longest task until the page has done
// what it puts off until after that picture (the text layer, the audio output), and
// the total blocking time as Lighthouse counts it, the part over 50 ms of each long
// task from the first contentful paint on until the page is interactive (here: that
// work done too, so that putting it off hides none of it).
async function phoneLoads(browser, site, runs) {
  const figures = [];
  for (let run = 0; run < runs; ++run) {
    const context = await browser.newContext({ ...s.kPhone });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.addInitScript(() => {
      window.benchLongTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.benchLongTasks.push({ start: entry.startTime, ms: entry.duration });
      }).observe({ type: 'longtask', buffered: true });
    });
    await page.goto(site.url);
    await page.waitForFunction(() => window.wpinfoPage && wpinfoPage.watch.settledMs, null, { timeout: s.kWaitMs * 3 });
    figures.push(await page.evaluate(() => {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      const contentful = paint ? paint.startTime : 0;
      const before = window.benchLongTasks.filter((task) => task.start < wpinfoPage.watch.firstPictureMs);
      const until = window.benchLongTasks.filter((task) => task.start < wpinfoPage.watch.settledMs);
      const blocking = until.filter((task) => task.start + task.ms > contentful)
        .reduce((sum, task) => sum + Math.max(0, task.start + task.ms - Math.max(task.start, contentful) - 50), 0);
      return { longTasks: before.length, longestMs: Math.max(0, ...before.map((task) => task.ms)),
               longTasksSettled: until.length, longestSettledMs: Math.max(0, ...until.map((task) => task.ms)),
               blockingMs: blocking,
               firstFrameMs: wpinfoPage.watch.firstFrameMs };
    }));
    await context.close();
  }
  return figures;
}

// Lighthouse's command line, as the web build's bench_tools target installs it.
const kLighthouse = path.join(s.kSource, 'build-web', 'bench_tools', 'node_modules', 'lighthouse', 'cli', 'index.js');

// Lighthouse's own report of the page, with its default mobile emulation and
// throttling, one run after another: its report's JSON each.
async function lighthouseReports(site, runs) {
  const args = [kLighthouse, site.url, '--quiet', '--output=json', '--output-path=stdout',
    '--only-categories=performance,accessibility,best-practices',
    '--chrome-flags=--headless=new --no-sandbox'];
  const reports = [];
  for (let run = 0; run < runs; ++run) {
    const json = await new Promise((resolve, reject) => {
      execFile(process.execPath, args, { env: { ...process.env, CHROME_PATH: s.chromiumPath() }, maxBuffer: 1 << 28 },
               (error, stdout, stderr) => (error ? reject(new Error(`lighthouse: ${stderr || error.message}`)) : resolve(stdout)));
    });
    const report = JSON.parse(json);
    if (report.runtimeError) throw new Error(`lighthouse: ${report.runtimeError.message}`);
    reports.push(report);
  }
  return reports;
}

// The key event to the canvas drawn anew and to the frame that shows it, for Down
// and Up in turn (a silent viewer), the sites in turn every 20 presses.
async function keyToPicture(browser, sites, presses) {
  const opened = [];
  for (const site of sites) {
    site.server.replace('/WP_INFO.MOD', null);
    opened.push(await s.openPage(browser, site.server));
  }
  for (let done = 0; done < presses; done += 20) {
    for (const { page } of opened) {
      for (let press = done; press < Math.min(presses, done + 20); ++press) {
        await s.press(page, press % 2 === 0 ? 'ArrowDown' : 'ArrowUp');
      }
    }
  }
  const latencies = [];
  for (const { context, page } of opened) {
    await page.waitForFunction((count) => wpinfoPage.watch.keyToFrameMs.length >= count, presses,
                               { timeout: s.kWaitMs });
    latencies.push(await page.evaluate(() => ({ picture: wpinfoPage.watch.keyToPictureMs,
                                                frame: wpinfoPage.watch.keyToFrameMs })));
    await context.close();
  }
  for (const site of sites) site.server.restore();
  return latencies;
}

// Main-thread time in the audio pump (the player, the emulation and the buffers) per second of music.
async function musicCost(browser, site, seconds) {
  const { context, page } = await s.openPage(browser, site);
  await page.keyboard.press('End');  // the Sound Blaster row
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => wpinfoPage.watch.musicSeconds > 0.5, null, { timeout: s.kWaitMs });
  const start = await page.evaluate(() => ({ ...wpinfoPage.watch }));
  await page.waitForFunction((until) => wpinfoPage.watch.musicSeconds >= until,
                             start.musicSeconds + seconds, { timeout: s.kWaitMs + seconds * 2000 });
  const end = await page.evaluate(() => ({ ...wpinfoPage.watch }));
  await context.close();
  return (end.musicMs - start.musicMs) / (end.musicSeconds - start.musicSeconds);
}

// Gaps in the music over `seconds` of it, in a hidden tab with the CPU throttled x6.
async function hiddenGaps(browser, site, seconds) {
  const { context, page } = await s.openPage(browser, site, { init: s.hiddenTab });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
  await page.keyboard.press('End');  // the Sound Blaster row
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => wpinfoPage.watch.musicSeconds > 0.5, null, { timeout: s.kWaitMs });
  const path = await page.evaluate(() => wpinfoPage.audioPath());
  if (path !== 'worklet') throw new Error(`the music plays on the ${path}, not the worklet`);
  const from = await page.evaluate(() => wpinfoPage.audioTime());
  await page.waitForFunction((until) => wpinfoPage.audioTime() >= until, from + seconds,
                             { timeout: s.kWaitMs + seconds * 2000, polling: 1000 });
  const gaps = await page.evaluate(() => wpinfoPage.watch.audioGaps);
  await context.close();
  return gaps;
}

// The sites measured: the default pack's, and a kit's page of the kit's longest text
// where `./build.sh bench` built one (WPINFO_LONG_SITE).
async function benchSites() {
  const sites = [{ name: 'default pack', server: await s.serveSite(s.kSite, { compressed: true }) }];
  const long = process.env.WPINFO_LONG_SITE;
  if (long && fs.existsSync(long)) sites.push({ name: 'long pack', server: await s.serveSite(long, { compressed: true }) });
  return sites;
}

async function runBench(short) {
  const browser = await s.launchBrowser();
  const sites = await benchSites();
  const site = sites[0].server;
  try {
    const loads = await pageLoads(browser, sites, short ? 3 : 11);
    const phone = await phoneLoads(browser, site, 5);
    const lighthouse = fs.existsSync(kLighthouse) ? await lighthouseReports(site, 5) : null;
    const keys = await keyToPicture(browser, sites, short ? 20 : 200);
    const music = await musicCost(browser, site, short ? 1 : 10);
    const hiddenSeconds = short ? 10 : 120;
    const gaps = await hiddenGaps(browser, site, hiddenSeconds);
    const size = siteSize();
    const ms = (value) => `${value.toFixed(1)} ms`;
    const spread = (values) => `${ms(percentile(values, 0.5))} [${ms(Math.min(...values))}-${ms(Math.max(...values))}]`;
    console.log(`\nwpinfo-web, headless chromium, site on 127.0.0.1 with its precompressed files${short ? ' (short run)' : ''}`);
    console.log('  the machine is shared: each figure beside its peer was measured in turn with it');
    for (const [at, load] of loads.entries()) {
      const ratio = percentile(load.page, 0.5) / percentile(load.plain, 0.5);
      console.log(`  ${sites[at].name}, ${load.lines} lines: page load to the first frame with the picture, ` +
                  `median of ${load.page.length} [min-max]: ${spread(load.page)}; a plain <pre> page of the ` +
                  `same text ${spread(load.plain)}: ${ratio.toFixed(2)}x` +
                  (at === 0 ? ' (at most 150 ms and 2x)' : ' (at most 2x)'));
    }
    const median = (name) => percentile(phone.map((figure) => figure[name]), 0.5);
    console.log(`  default pack on a phone (390x844 at 3x, touch, CPU 4x slower), median of ${phone.length}: ` +
                `${median('longTasks')} long tasks before the first picture (none), the longest ${ms(median('longestMs'))}; ` +
                `${median('longTasksSettled')} until the work put off after it is done, the longest ` +
                `${ms(median('longestSettledMs'))}; ` +
                `total blocking time ${ms(median('blockingMs'))}; first frame with the picture ${ms(median('firstFrameMs'))}`);
    if (lighthouse) {
      const figure = (read) => percentile(lighthouse.map(read), 0.5);
      const score = (name) => Math.round(figure((report) => report.categories[name].score) * 100);
      const audit = (name) => ms(figure((report) => report.audits[name].numericValue));
      console.log(`  Lighthouse ${lighthouse[0].lighthouseVersion}, default pack, mobile with its throttling, median of ` +
                  `${lighthouse.length}: performance ${score('performance')}, total blocking time ` +
                  `${audit('total-blocking-time')}, largest contentful paint ${audit('largest-contentful-paint')}, ` +
                  `accessibility ${score('accessibility')}, best practices ${score('best-practices')} ` +
                  '(performance at least 95, total blocking time at most 100 ms)');
    } else {
      console.log('  Lighthouse: not installed (cmake --build --preset web --target bench_tools)');
    }
    for (const [at, key] of keys.entries()) {
      const ratio = percentile(key.frame, 0.99) / percentile(keys[0].frame, 0.99);
      console.log(`  ${sites[at].name}: key to changed canvas, p50 / p99 of ${key.picture.length}: ` +
                  `${ms(percentile(key.picture, 0.5))} / ${ms(percentile(key.picture, 0.99))}; to the frame ` +
                  `that shows it ${ms(percentile(key.frame, 0.5))} / ${ms(percentile(key.frame, 0.99))}` +
                  (at > 0 ? `: p99 ${ratio.toFixed(2)}x the default pack's (at most 1.2x)` : ' (p99 at most 8 ms)'));
    }
    const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
    console.log(`  the whole site with the module: ${kib(size.bytes)}, gzip -9 ${kib(size.gzipped)} ` +
                `(at most 220 KiB), Brotli ${kib(size.brotli)}`);
    console.log(`  main-thread time for the music: ${music.toFixed(2)} ms per second of music`);
    console.log(`  audio gaps in ${hiddenSeconds} s, the tab hidden and the CPU throttled x6: ${gaps} (none)`);
  } finally {
    await browser.close();
    for (const each of sites) await each.server.close();
  }
}

module.exports = { runBench };
