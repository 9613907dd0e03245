// The page around the patch job. The job itself, the patch, the archive readers and
// every message are the WebAssembly module's (web/page_job.h, job/messages.h); this
// script only moves bytes between the browser and the module's memory and shows what the
// module says.
"use strict";

// The chosen file's bytes as a stream. slow, which only a test sets (as the page's
// zarvonaSlowSource), makes any file a long job: pieces of slow.piece bytes, each after
// slow.pause milliseconds.
function source(file, slow) {
  if (!slow) return file.stream();
  let at = 0;
  return new ReadableStream({
    async pull(controller) {
      if (at >= file.size) return controller.close();
      await new Promise((resolve) => setTimeout(resolve, slow.pause));
      const piece = new Uint8Array(await file.slice(at, at + slow.piece).arrayBuffer());
      at += piece.length;
      controller.enqueue(piece);
    },
  });
}

// The job's own side, wherever the module runs: in the page's worker, or in the page
// itself where no worker can be had. It takes requests and answers each through answer,
// with the request's id.
function jobSide(answer) {
  let engine = null;
  let begun = false;  // the job took the chosen file's bytes
  let intake = null;  // where they go: the blocks of the module's memory the job gives
  const readBuffer = 1 << 20;  // bytes of the file read at a time where the browser fills our buffer

  const text = (pointer) => engine.UTF8ToString(pointer);

  // The output to a Blob, which takes its own copy; the module's block goes right after.
  function outputBlob(output, length, release) {
    const blob = new Blob([engine.HEAPU8.subarray(output, output + length)], { type: "application/octet-stream" });
    release();
    return blob;
  }

  async function start({ wasm, patch, copies }) {
    try {
      engine = await createPageEngine({ wasmBinary: new Uint8Array(wasm) });
      // How far the job is, as it goes: the job says so at each step and whole percent.
      engine.onProgress = (stage, share) => answer({ kind: "progress", stage, share });
    } catch (error) {
      // Refused by a policy or a setting, or a module this engine cannot compile.
      return { started: false, engine: false };
    }
    // The patch goes into the module's memory.
    const block = engine._page_patch_block(patch.byteLength);
    if (!block) return { started: false, engine: true, message: text(engine._page_message()) };
    engine.HEAPU8.set(new Uint8Array(patch), block);
    // A damaged patch: the module has said so, and refuses every file from here on.
    if (!engine._page_describe_patch()) return { started: false, engine: true, message: text(engine._page_message()) };
    // The other copies the team knows and the original's header, where the release put
    // them in: a damaged list leaves the patch's own images patching.
    if (copies.byteLength > 0) {
      const list = engine._page_copies_block(copies.byteLength);
      if (list) engine.HEAPU8.set(new Uint8Array(copies), list);
      engine._page_take_copies();
    }
    return {
      started: true,
      size: text(engine._page_original_size()),
      crc: engine._page_original_crc32() >>> 0,
      header: text(engine._page_expected_words()),
      // The kinds of file the job takes, from its one list of archive kinds.
      accept: text(engine._page_accept()),
    };
  }

  // A job on the chosen file of that name and size; with measure, the least any page
  // must do with it instead, for whoever measures the job against it (the same read into
  // the module's memory, one CRC-32 over the file and one over its copy with the
  // module's own, and the Blob), which only the benchmark's build of the module has.
  // wanted: whether the file's bytes are wanted.
  function begin({ name, size, measure }) {
    if (measure) {
      if (!engine._page_baseline_begin) throw new Error("this module has no baseline");
      const block = engine._page_baseline_begin(size);
      let at = 0;
      intake = { room: () => (at < size ? block + at : 0), roomLength: () => size - at, filled: (n) => (at += n) };
      begun = block !== 0;
    } else {
      begun = engine.ccall("page_begin", "number", ["string", "number"], [name, size]) !== 0;
      intake = { room: engine._page_room, roomLength: engine._page_room_length, filled: engine._page_filled };
    }
    return { wanted: begun };
  }

  // Copies bytes into the blocks the job gives; how many went in, fewer than all when the
  // job wants no more (it has decided already).
  function put(bytes) {
    let at = 0;
    while (begun && at < bytes.length) {
      const place = intake.room();
      if (!place) break;
      const count = Math.min(intake.roomLength(), bytes.length - at);
      // The memory may have grown for the room: its view is taken anew.
      engine.HEAPU8.set(bytes.subarray(at, at + count), place);
      intake.filled(count);
      at += count;
    }
    return at;
  }

  // Reads the chosen file into the job's blocks, here, where the job runs: no piece of it
  // crosses to the page or lives on as garbage. Where the browser lets the stream fill a
  // buffer of ours, the one buffer goes round; elsewhere each piece the browser gives goes
  // in as it comes. read: whether the file was read whole, as far as the job wanted, and
  // had the length it said; untouched: it could not be read here from its first byte
  // (WebKit reads no chosen file in a worker), and the page may hand its pieces instead.
  async function read({ file, slow }) {
    let reader;
    let buffer = null;
    let given = 0;
    try {
      try {
        reader = source(file, slow).getReader({ mode: "byob" });
        buffer = new ArrayBuffer(readBuffer);
      } catch (error) {
        reader = source(file, slow).getReader();
      }
      for (;;) {
        const { done, value } = await (buffer ? reader.read(new Uint8Array(buffer)) : reader.read());
        if (done) break;
        if (buffer) buffer = value.buffer;
        const taken = put(value);
        given += taken;
        if (taken < value.length) {
          reader.cancel();
          return { read: given < file.size };
        }
      }
    } catch (error) {
      return { read: false, untouched: given === 0 };
    }
    return { read: given === file.size };
  }

  // A piece of the file that the page read, moved here rather than copied. taken: how
  // many of its bytes went in, fewer than all when the job wants no more.
  function piece({ bytes }) {
    return { taken: put(bytes) };
  }

  // The job's end: read tells whether the file was read whole, as far as the job wanted.
  function end({ read, measure }) {
    if (measure) {
      const made = begun && read;
      begun = false;
      if (made) engine._page_baseline_run();
      const output = engine._page_baseline_output();
      const blob = output ? outputBlob(output, engine._page_baseline_output_length(), engine._page_baseline_release) : null;
      return { blob, memory: engine.HEAPU8.length };
    }
    const outcome = !begun ? engine._page_outcome() : read ? engine._page_run() : engine._page_unreadable();
    begun = false;
    return {
      outcome,
      message: text(engine._page_message()),
      name: text(engine._page_download_name()),
      blob: engine._page_output()
        ? outputBlob(engine._page_output(), engine._page_output_length(), engine._page_release_output)
        : null,
      memory: engine.HEAPU8.length,
    };
  }

  const requests = { start, begin, read, piece, end, warmUp: () => engine._page_warm_up() };
  return async (request) => {
    let reply;
    try {
      reply = await requests[request.kind](request);
    } catch (error) {
      reply = { error: String(error) };
    }
    answer({ id: request.id, ...reply });
  };
}

(() => {
  // In the page's worker, made from the page's own scripts, this is all there is.
  if (typeof document === "undefined") {
    const receive = jobSide((reply) => postMessage(reply));
    // A page made for a test may set zarvonaWorkerFails in a script before this one: the
    // worker's first job then ends in an error nothing here catches, as a worker that
    // breaks mid-job would, so that the page's handling of it can be seen.
    let failing = self.zarvonaWorkerFails === true;
    addEventListener("message", (event) => {
      if (failing && event.data.kind === "end") {
        failing = false;
        throw new Error("the worker broke");
      }
      receive(event.data);
    });
    return;
  }

  const element = (id) => document.getElementById(id);
  const chooser = element("rom");
  const drop = element("drop");
  const message = element("message");
  const save = element("save");
  const again = element("again");
  const outcome = element("outcome");
  const chosen = element("chosen");
  const icons = { success: element("icon-translated"), failure: element("icon-failure") };
  const progressBox = element("progress-box");
  const progressBar = element("progress");
  const progressStep = element("progress-step");
  const progressSaid = element("progress-said");
  const cancel = element("cancel");
  // JobOutcome's values with an output to download.
  const withOutput = new Set([0, 1]);

  let send = null;  // hands a request to the job's side, once the module has started
  let inWorker = false;  // the job's side is the page's worker
  let worker = null;  // that worker
  let startRequest = null;  // what started the job's side, to start a fresh one after a cancel
  let stopped = false;  // the player cancelled the job under way
  let busy = false;
  let download = null;  // the last output: { url, name }

  // The catalogue's texts that the script says itself (job/messages.cpp), written into
  // the page when it was made: the page's own failures, which the module cannot word as
  // it may not run at all, and the words around the job's. say fills their placeholders.
  const words = JSON.parse(element("words").textContent);
  const say = (key, fills = {}) => words[key].replace(/\{([a-z_]+)\}/g, (all, name) => (name in fills ? fills[name] : all));
  const unexpectedMessage = (error) => say("script.unexpected", { error: String(error) });

  // Decodes the base64 text of a carrier element into target, which holds exactly the
  // length the page maker recorded. False when the text is damaged or decodes to
  // another length: a page cut short must not pass for a whole one.
  function decodeBase64(text, target) {
    let written;
    try {
      if (typeof target.setFromBase64 === "function") {
        const { read, written: count } = target.setFromBase64(text);
        written = read === text.length ? count : -1;
      } else {
        const binary = atob(text);
        for (let i = 0; i < binary.length && i < target.length; i++) target[i] = binary.charCodeAt(i);
        written = binary.length;
      }
    } catch (error) {
      return false;
    }
    return written === target.length;
  }

  // The carrier's text and recorded length: null when the length is not a whole number.
  function carried(id) {
    const carrier = element(id);
    const length = Number(carrier.dataset.length);
    return Number.isSafeInteger(length) && length >= 0 ? { carrier, text: carrier.textContent.trim(), length } : null;
  }

  // icon: "success", "failure" or none.
  function show(icon, words) {
    icons.success.toggleAttribute("hidden", icon !== "success");
    icons.failure.toggleAttribute("hidden", icon !== "failure");
    message.textContent = words;
  }

  function offerDownload(blob, name) {
    download = { url: URL.createObjectURL(blob), name };
    save.textContent = say("page.save", { file: name });
    save.hidden = false;
  }

  // Save is a button, as the messages call it; the browser saves through a link.
  save.addEventListener("click", () => {
    if (!download) return;
    const link = document.createElement("a");
    link.href = download.url;
    link.download = download.name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
  });

  // Try again, after the message: the file input's dialog, opened from where the thumb
  // is on a small screen.
  again.addEventListener("click", () => chooser.click());

  // The file of the last job stays named beside the chooser: the chooser itself is
  // emptied for the next file (the same one again too), and would say none is chosen.
  // It describes the chooser only once it names a file.
  function showChosen(name) {
    element("chosen-name").textContent = name;
    chosen.hidden = false;
    chooser.setAttribute("aria-describedby", "chosen drop-hint expected");
  }

  // Whether the element lies wholly inside the window.
  function inView(shown) {
    const box = shown.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight;
  }

  // The end of every job, whatever happened in it: the page takes the next file. Its
  // outcome comes into view, its headline first (the live region announces it); the
  // focus goes where the player goes on, without scrolling the outcome away: Save after
  // a success, kept wholly in view; after a refusal, the next try after the message.
  function ready(success) {
    chooser.value = "";
    chooser.disabled = false;
    drop.removeAttribute("aria-busy");
    again.hidden = success;
    if (!inView(outcome)) outcome.scrollIntoView({ block: "start" });
    const next = success ? save : again;
    next.focus({ preventScroll: true });
    if (success && !inView(save)) save.scrollIntoView({ block: "end" });
    busy = false;
  }

  // A long job, shown once it has run a while: the bar, its step in words, and Cancel
  // where the job runs in a worker (the page can end that). A screen reader hears the
  // step when it changes and the share at every quarter, not at every percent.
  const progressAfter = 300;  // milliseconds
  const stepWords = { 1: "progress.reading", 2: "progress.unpacking", 3: "progress.patching", 4: "progress.writing" };
  const percent = new Intl.NumberFormat(document.documentElement.lang, { style: "percent" });
  let progressTimer = 0;
  let said = { step: "", quarter: -1 };
  function showProgress(stage, share) {
    if (!busy || stopped || !(stage in stepWords)) return;
    progressBar.value = share;
    const step = say(stepWords[stage]);
    progressStep.textContent = step;
    const quarter = Math.floor((share / progressBar.max) * 4);
    if (step !== said.step || quarter > said.quarter) {
      said = { step, quarter };
      progressSaid.textContent = `${step} ${percent.format(share / progressBar.max)}`;
    }
  }
  function beginProgress() {
    progressBar.value = 0;
    progressStep.textContent = say("progress.reading");
    said = { step: "", quarter: -1 };
    progressTimer = setTimeout(() => {
      progressBox.hidden = false;
      cancel.hidden = !inWorker;
      // The focus goes from the outcome to Cancel, which Enter or Escape then press.
      if (inWorker) cancel.focus({ preventScroll: true });
    }, progressAfter);
  }
  function endProgress() {
    clearTimeout(progressTimer);
    // Off Cancel before it goes, so that the focus never falls to the page's body.
    if (document.activeElement === cancel) outcome.focus({ preventScroll: true });
    progressBox.hidden = true;
    cancel.hidden = true;
    progressSaid.textContent = "";
  }

  // Cancel ends the worker, and with it the job and everything it held: nothing is
  // offered and the chosen file was only ever read. Every request waiting is answered.
  const cancelMark = Symbol("cancelled");
  function cancelJob() {
    if (!busy || !worker || stopped || cancel.hidden) return;
    stopped = true;
    outcome.focus({ preventScroll: true });
    worker.terminate();
    worker = null;
    send = null;
    for (const resolve of waiting.values()) resolve({ cancelled: true });
    waiting.clear();
  }
  cancel.addEventListener("click", cancelJob);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && busy && !cancel.hidden) cancelJob();
  });

  // Requests to the job's side and the promises of their answers, by id.
  let asked = 0;
  const waiting = new Map();
  function answered(reply) {
    if (reply.kind === "progress") return showProgress(reply.stage, reply.share);
    const resolve = waiting.get(reply.id);
    waiting.delete(reply.id);
    if (resolve) resolve(reply);
  }
  function ask(request, transfer) {
    if (stopped) return Promise.resolve({ cancelled: true });
    return new Promise((resolve) => {
      const id = ++asked;
      waiting.set(id, resolve);
      send({ ...request, id }, transfer || []);
    });
  }

  // Hands the file's bytes to the job's side as the page reads them, where the job's side
  // cannot read the file itself: piece by piece, each moved to it rather than copied,
  // with only a few on their way at once. The job may want no more before the end (it
  // has decided already). False when the file could not be read, or had another length
  // than it said.
  async function handPieces(file) {
    const reader = source(file, globalThis.zarvonaSlowSource).getReader();
    const onTheWay = [];
    let given = 0;
    let stopped = false;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      const length = value.length;
      const whole = value.byteOffset === 0 && value.byteLength === value.buffer.byteLength;
      onTheWay.push(
        ask({ kind: "piece", bytes: value }, whole ? [value.buffer] : []).then(({ taken = 0, error, cancelled }) => {
          if (error) throw error;
          if (cancelled) stopped = true;
          given += taken;
          if (taken < length) stopped = true;
        }),
      );
      if (onTheWay.length >= 4) await onTheWay.shift();
      if (stopped) {
        reader.cancel();
        break;
      }
    }
    await Promise.all(onTheWay);
    return stopped ? given < file.size : given === file.size;
  }

  // The chosen file into the job: read where the job runs, or by the page where the job's
  // side cannot read it, as learnt from the first file it could not read at all.
  let sideReads = true;
  async function readInto(file) {
    if (sideReads) {
      const { read, untouched, error } = await ask({ kind: "read", file, slow: globalThis.zarvonaSlowSource });
      if (error) throw error;
      if (!untouched) return read;
      sideReads = false;
    }
    try {
      return await handPieces(file);
    } catch (error) {
      return false;
    }
  }

  async function patch(file) {
    if (busy || !send) return;
    busy = true;
    performance.mark("zarvona-job-start");
    if (download) URL.revokeObjectURL(download.url);
    download = null;
    save.hidden = true;
    again.hidden = true;
    show(null, say("page.patching", { file: file.name }));
    showChosen(file.name);
    // The focus stays off the page's body while the chooser is disabled: on the outcome,
    // which says that the job runs.
    outcome.focus({ preventScroll: true });
    chooser.disabled = true;
    drop.setAttribute("aria-busy", "true");
    stopped = false;
    beginProgress();

    let success = false;
    let memory = 0;
    try {
      // For whoever measures the page: the least any page must do with the file instead.
      const measure = chooser.dataset.measure === "baseline";
      const begun = await ask({ kind: "begin", name: file.name, size: file.size, measure });
      if (begun.error) throw begun.error;
      const read = begun.wanted ? await readInto(file) : false;
      const reply = await ask({ kind: "end", read, measure });
      if (stopped) throw cancelMark;
      memory = reply.memory;
      if (reply.error) throw reply.error;
      success = measure ? reply.blob !== null : withOutput.has(reply.outcome);
      if (success) offerDownload(reply.blob, measure ? file.name : reply.name);
      show(success ? "success" : "failure", measure ? "" : reply.message);
    } catch (error) {
      success = false;
      save.hidden = true;
      if (stopped) show(null, say("cancelled"));
      else show("failure", unexpectedMessage(error));
    }
    endProgress();
    // A fresh worker for the next job, in place of the one the cancel ended.
    const restart = stopped;
    stopped = false;
    const started = restart ? await startJobSide(startRequest).catch((error) => ({ error })) : { started: true };
    ready(success);
    if (!started.started) unable(started.error ? unexpectedMessage(started.error) : say("script.noEngine"));
    // For whoever measures the page: the chosen file's size and the module's memory.
    performance.mark("zarvona-job-done", { detail: { bytes: file.size, memory } });
    performance.measure("zarvona-job", "zarvona-job-start", "zarvona-job-done");
  }

  function describeExpected(romName, expected) {
    const size = expected.size;
    const crc = expected.crc.toString(16).toUpperCase().padStart(8, "0");
    const line = element("expected");
    const [before, after] = say("page.expectedRom", { bytes: size, crc }).split("{file}");
    const name = document.createElement("strong");
    name.textContent = romName;
    line.replaceChildren(before, name, after);
    // Its header's title, game code, region and revision, where the release put them in.
    if (expected.header) line.append(` ${expected.header}`);
  }

  chooser.addEventListener("change", () => {
    if (chooser.files.length > 0) patch(chooser.files[0]);
  });

  // A file dropped anywhere on the page is taken, as the program's window takes one; the
  // drop zone shows where. Without this the browser would open the file instead.
  let depth = 0;
  document.addEventListener("dragenter", (event) => {
    event.preventDefault();
    depth++;
    drop.classList.add("over");
  });
  document.addEventListener("dragleave", () => {
    depth = Math.max(0, depth - 1);
    if (depth === 0) drop.classList.remove("over");
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = busy || !send ? "none" : "copy";
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    depth = 0;
    drop.classList.remove("over");
    const files = event.dataTransfer ? event.dataTransfer.files : null;
    if (files && files.length > 0) patch(files[0]);
  });

  // Without an engine the page can do nothing but say why: the busy look goes too.
  function unable(words) {
    drop.classList.add("unavailable");
    show("failure", words);
  }

  // The module runs in a worker made from the page's own scripts, its classic script
  // elements in order (the engine's and this one), so that a job never holds up the
  // page's painting and input; the file asks for nothing beyond itself. Where the browser
  // gives no such worker, the module runs in the page. Resolves with the start's answer.
  function startJobSide(request) {
    const inPage = () => {
      const receive = jobSide(answered);
      send = (message) => receive(message);
      return ask(request);
    };
    let url;
    try {
      const sources = [...document.scripts].filter((script) => !script.type).map((script) => `${script.text}\n`);
      url = URL.createObjectURL(new Blob(sources, { type: "text/javascript" }));
      worker = new Worker(url);
    } catch (error) {
      return inPage();
    }
    return new Promise((resolve) => {
      let started = false;
      worker.addEventListener("message", (event) => answered(event.data));
      // A worker that could not load or run its script: the page runs the module itself.
      // One that fails later answers what it was asked with the browser's words.
      worker.addEventListener("error", (event) => {
        if (started) {
          for (const resolve of waiting.values()) resolve({ error: String(event.message) });
          waiting.clear();
          return;
        }
        started = true;
        event.preventDefault();
        worker.terminate();
        worker = null;
        resolve(inPage());
      });
      send = (message, transfer) => worker.postMessage(message, transfer);
      ask(request).then((reply) => {
        if (started) return;
        started = true;
        inWorker = true;
        URL.revokeObjectURL(url);
        resolve(reply);
      });
    });
  }

  async function start() {
    const wasm = carried("engine-wasm");
    const patchText = carried("patch");
    const copiesText = carried("copies");
    if (!wasm || !patchText || !copiesText) return unable(say("script.damagedPage"));
    if (typeof WebAssembly !== "object") return unable(say("script.noEngine"));
    const binary = new Uint8Array(wasm.length);
    if (!decodeBase64(wasm.text, binary)) return unable(say("script.damagedPage"));
    const patchBytes = new Uint8Array(patchText.length);
    if (!decodeBase64(patchText.text, patchBytes)) return unable(say("script.damagedPage"));
    const copiesBytes = new Uint8Array(copiesText.length);
    if (!decodeBase64(copiesText.text, copiesBytes)) return unable(say("script.damagedPage"));
    // The patch and the copies go to the module; their texts leave the page.
    const romName = patchText.carrier.dataset.romName;
    patchText.carrier.remove();
    copiesText.carrier.remove();

    startRequest = { kind: "start", wasm: binary.buffer, patch: patchBytes.buffer, copies: copiesBytes.buffer };
    const started = await startJobSide(startRequest);
    if (started.error) return unable(unexpectedMessage(started.error));
    if (!started.started) return unable(started.engine ? started.message : say("script.noEngine"));
    describeExpected(romName, started);
    chooser.accept = started.accept;
    chooser.disabled = false;
    // For whoever measures the page: where its jobs run.
    performance.mark("zarvona-ready", { detail: { worker: inWorker } });
    setTimeout(() => send({ kind: "warmUp" }), 0);
  }

  start().catch((error) => unable(unexpectedMessage(error)));
})();
