// The page around the viewer: the canvas at 4:3, keys and touches, Web Audio,
// the files in the browser's storage, downloads and the end of the program.
// Runs before the compiled program in the same script (--pre-js).

(function () {
  'use strict';
  const kColumns = 80;
  const kRows = 25;
  const kWidth = 720;
  const kHeight = 400;
  const kShownHeight = 540;  // 720x400 at 4:3
  const kHome = '/wpinfo';
  const kMusicFile = 'WP_INFO.MOD';
  const kKeyNameBytes = 32;  // as main.cpp keeps it

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const painter = canvas.getContext('2d');
  let running = true;  // until the viewer ends
  let started = false;  // the compiled program can take calls
  let wakeKeyWait = null;

  // What the tests and the figures read.
  const watch = {
    draws: 0,
    keyWaits: 0,
    audioGaps: 0,
    keyDownMs: null,
    keyToPictureMs: [],
    firstPictureMs: null,
    lastDrawMs: null,
    stored: 0,
    ended: null,
    musicMs: 0,
    musicSeconds: 0,
  };

  function wake() {
    const waiting = wakeKeyWait;
    wakeKeyWait = null;
    if (waiting) waiting();
  }

  // Whole steps where the window is larger, the whole picture where it is smaller;
  // in full screen the screen is filled at 4:3.
  function fitCanvas() {
    const across = stage.clientWidth / kWidth;
    const down = stage.clientHeight / kShownHeight;
    let scale = Math.min(across, down);
    if (!document.fullscreenElement && scale >= 1) scale = Math.floor(scale);
    canvas.style.width = kWidth * scale + 'px';
    canvas.style.height = kShownHeight * scale + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }

  const audio = {
    context: null,
    analyser: null,
    playing: false,
    silent: false,
    next: 0,
    sources: new Set(),
    timer: 0,
    silentSince: 0,
    silentFrames: 0,
    kLeadSeconds: 0.2,
    kChunkFrames: 1024,

    open() {
      try {
        const Context = window.AudioContext || window.webkitAudioContext;
        this.context = new Context();
        this.analyser = this.context.createAnalyser();
        this.analyser.fftSize = 2048;
        this.analyser.connect(this.context.destination);
      } catch (error) {
        this.context = null;
      }
    },
    rate() { return this.context ? this.context.sampleRate : 48000; },
    canPlay() { return this.context !== null; },
    // Browsers let a page sound only after a key or a tap.
    resume() {
      if (this.context && this.context.state !== 'running') this.context.resume().catch(function () {});
    },
    start(silent) {
      this.playing = true;
      this.silent = silent;
      this.next = 0;
      this.silentSince = performance.now();
      this.silentFrames = 0;
      this.timer = setInterval(() => this.pump(), 20);
    },
    stop() {
      this.playing = false;
      clearInterval(this.timer);
      for (const source of this.sources) source.stop();
      this.sources.clear();
    },
    pull(frames) {
      const at = Module._wpinfo_web_pull_audio(frames);
      return at ? HEAPF32.subarray(at >> 2, (at >> 2) + frames) : null;
    },
    // Queued AudioBuffers, a little ahead of the audio clock: until the context runs
    // nothing is pulled, so the song waits at its start.
    pump() {
      if (!this.playing) return;
      const began = performance.now();
      if (this.silent) this.pumpSilent(began);
      else if (this.context.state === 'running') this.pumpContext();
      watch.musicMs += performance.now() - began;
    },
    pumpContext() {
      const context = this.context;
      if (this.next < context.currentTime + 0.01) {
        if (this.next > 0) watch.audioGaps += 1;  // the queue ran dry: a gap was heard
        this.next = context.currentTime + 0.03;
      }
      while (this.playing && this.next < context.currentTime + this.kLeadSeconds) {
        const samples = this.pull(this.kChunkFrames);
        if (!samples) return;
        const buffer = context.createBuffer(1, this.kChunkFrames, context.sampleRate);
        buffer.copyToChannel(samples, 0);
        const source = context.createBufferSource();
        source.buffer = buffer;
        source.connect(this.analyser);
        source.onended = () => this.sources.delete(source);
        source.start(this.next);
        this.sources.add(source);
        this.next += this.kChunkFrames / context.sampleRate;
        watch.musicSeconds += this.kChunkFrames / context.sampleRate;
      }
    },
    // No output: the song moves on at real time and its samples are dropped.
    pumpSilent(now) {
      const rate = this.rate();
      let due = Math.floor(((now - this.silentSince) / 1000) * rate) - this.silentFrames;
      if (due > rate / 10) {  // after a stall, go on from here instead of racing
        this.silentFrames += due - rate / 10;
        due = rate / 10;
      }
      if (due > 0 && this.pull(due)) {
        this.silentFrames += due;
        watch.musicSeconds += due / rate;
      }
    },
    // The loudest sample the graph gives out now.
    peakNow() {
      if (!this.analyser) return 0;
      const samples = new Float32Array(this.analyser.fftSize);
      this.analyser.getFloatTimeDomainData(samples);
      let peak = 0;
      for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
      return peak;
    },
  };

  function keyDown(event) {
    audio.resume();
    if (!running || !started) return;
    // Not ccall: while the program waits for a key, ccall takes any call for an asynchronous one.
    const name = Module._wpinfo_web_key_name();
    stringToUTF8(event.key, name, kKeyNameBytes);
    const result = Module._wpinfo_web_key_down(name, event.shiftKey, event.ctrlKey || event.metaKey,
                                               event.altKey);
    if (result === 2) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
    } else if (result === 1) {
      // The function keys the viewer has no use for keep the browser's meaning.
      if (!/^F([4-9]|1[0-2])$/.test(event.key)) event.preventDefault();
      watch.keyDownMs = performance.now();
      wake();
    }
  }

  // On a touch screen a swipe scrolls a line per text row the finger moved; a
  // tap presses a key named on the status row, and Enter anywhere else.
  const touch = { id: null, startY: 0, startX: 0, rowsDone: 0, moved: false };
  function cellAt(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    return {
      column: Math.floor(((clientX - box.left) / box.width) * kColumns),
      row: Math.floor(((clientY - box.top) / box.height) * kRows),
      rowHeight: box.height / kRows,
    };
  }
  function pointerDown(event) {
    audio.resume();
    touch.id = event.pointerId;
    touch.startX = event.clientX;
    touch.startY = event.clientY;
    touch.rowsDone = 0;
    touch.moved = false;
  }
  function pointerMove(event) {
    if (!running || !started || event.pointerId !== touch.id || event.pointerType !== 'touch') return;
    const rowHeight = cellAt(event.clientX, event.clientY).rowHeight;
    const rows = Math.trunc((touch.startY - event.clientY) / rowHeight);
    if (Math.abs(touch.startY - event.clientY) > rowHeight / 2) touch.moved = true;
    if (rows === touch.rowsDone) return;
    Module._wpinfo_web_swipe(rows - touch.rowsDone);
    touch.rowsDone = rows;
    wake();
  }
  function pointerUp(event) {
    if (event.pointerId !== touch.id) return;
    touch.id = null;
    if (!running || !started || touch.moved || event.pointerType !== 'touch') return;
    const cell = cellAt(event.clientX, event.clientY);
    Module._wpinfo_web_tap(cell.column, cell.row);
    wake();
  }

  function fileExists(path) {
    return FS.analyzePath(path).exists;
  }

  // The stored music file when there is one (it holds the device chosen), else the site's.
  function loadFiles() {
    FS.mkdir(kHome);
    FS.mount(IDBFS, {}, kHome);
    FS.chdir(kHome);
    addRunDependency('wpinfo-files');
    const ready = function () { removeRunDependency('wpinfo-files'); };
    FS.syncfs(true, function () {
      if (fileExists(kHome + '/' + kMusicFile)) return ready();
      fetch(kMusicFile, { cache: 'no-store' })
        .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
        .then(function (bytes) {
          if (bytes) FS.writeFile(kHome + '/' + kMusicFile, new Uint8Array(bytes));
        })
        .catch(function () {})
        .finally(ready);
    });
  }

  // As the page words it: a content pack's page has its own.
  const kClosingLine = document.getElementById('end-line').textContent;

  function showEnd(line) {
    running = false;
    wake();
    audio.stop();
    canvas.hidden = true;
    document.getElementById('end-line').textContent = line;
    document.getElementById('end').hidden = false;
    document.getElementById('again').focus();
  }

  Module.web = {
    audio: audio,
    draw(at) {
      painter.putImageData(
          new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, kWidth * kHeight * 4),
                        kWidth, kHeight),
          0, 0);
      watch.draws += 1;
      watch.lastDrawMs = performance.now();
      if (watch.keyDownMs !== null) watch.keyToPictureMs.push(watch.lastDrawMs - watch.keyDownMs);
      watch.keyDownMs = null;
      if (watch.firstPictureMs === null) watch.firstPictureMs = watch.lastDrawMs;
    },
    nextKeyEvent() {
      watch.keyWaits += 1;
      return new Promise(function (resolve) { wakeKeyWait = resolve; });
    },
    storeFiles() {
      FS.syncfs(false, function (error) { if (!error) watch.stored += 1; });
    },
    offerDownload(name) {
      const bytes = FS.readFile(name);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    },
    showEnd(code) {
      watch.ended = code;
      showEnd(kClosingLine);
    },
  };

  Module.preRun = [loadFiles];
  Module.onRuntimeInitialized = function () { started = true; };
  Module.onAbort = function () { showEnd('Program przerwał pracę z błędem.'); };

  audio.open();
  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);
  window.addEventListener('keydown', keyDown);
  canvas.addEventListener('dblclick', toggleFullScreen);
  canvas.addEventListener('pointerdown', pointerDown);
  canvas.addEventListener('pointermove', pointerMove);
  canvas.addEventListener('pointerup', pointerUp);
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  canvas.focus();

  // Read by the browser tests and the figures: what the core shows and what the page did.
  window.wpinfoPage = {
    watch: watch,
    screen() { return Array.from(HEAPU8.subarray(Module._wpinfo_web_screen(), Module._wpinfo_web_screen() + 4000)); },
    font() { return Array.from(HEAPU8.subarray(Module._wpinfo_web_font(), Module._wpinfo_web_font() + 4096)); },
    topLine() { return Module._wpinfo_web_top_line(); },
    soundDevice() { return Module._wpinfo_web_sound_device(); },
    keyWaits() { return watch.keyWaits; },
    fileExists(name) { return fileExists(kHome + '/' + name); },
    files() { return FS.readdir(kHome).filter(function (name) { return name !== '.' && name !== '..'; }); },
    audioPeakNow() { return audio.peakNow(); },
    audioState() { return audio.context ? audio.context.state : 'none'; },
    audioTime() { return audio.context ? audio.context.currentTime : performance.now() / 1000; },
  };
})();
