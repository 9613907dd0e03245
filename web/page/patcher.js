// The page around the patch job. The job itself, the patch, the archive readers and
// every message are the WebAssembly module's (web/page_job.h, job/messages.h); this
// script only moves bytes between the browser and the module's memory and shows what the
// module says.
"use strict";

(() => {
  const element = (id) => document.getElementById(id);
  const chooser = element("rom");
  const drop = element("drop");
  const message = element("message");
  const save = element("save");
  const chosen = element("chosen");
  const icons = { success: element("icon-translated"), failure: element("icon-failure") };
  // JobOutcome's values with an output to download.
  const withOutput = new Set([0, 1]);

  let engine = null;
  let busy = false;
  let download = null;  // the last output: { url, name }

  // The page's own failures, which the module cannot word: it may not run at all. They
  // are the catalogue's "script." texts (job/messages.cpp), word for word, which the
  // players' README explains (tools_release_readme_test checks both).
  const noEngineMessage = "Error: this browser does not run the patcher in this page (WebAssembly is turned off or not available).\nPlease open this page in another browser, or use zarvona-patcher.exe on Windows.";
  const damagedPageMessage = "Error: this page is damaged.\nPlease download zarvona-patcher.html again.";
  const unexpectedMessage = "Error: something went wrong in this page ({error}).\nPlease reload the page and try again, or use another browser, or zarvona-patcher.exe on Windows.";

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

  function text(pointer) {
    return engine.UTF8ToString(pointer);
  }

  // icon: "success", "failure" or none.
  function show(icon, words) {
    icons.success.toggleAttribute("hidden", icon !== "success");
    icons.failure.toggleAttribute("hidden", icon !== "failure");
    message.textContent = words;
  }

  // Hands the file's bytes to the job as the browser reads them, piece by piece, into
  // the blocks of the module's memory the job gives: the file is never held a second
  // time. The job may want no more before the end (it has decided already). False when
  // the file could not be read, or had another length than it said.
  async function readInto(file) {
    const reader = file.stream().getReader();
    let given = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return given === file.size;
      for (let at = 0; at < value.length; ) {
        const room = engine._page_room();
        if (!room) {
          reader.cancel();
          return given < file.size;
        }
        const count = Math.min(engine._page_room_length(), value.length - at);
        // The memory may have grown for the room: its view is taken anew.
        engine.HEAPU8.set(value.subarray(at, at + count), room);
        engine._page_filled(count);
        at += count;
        given += count;
      }
    }
  }

  function offerDownload() {
    const name = text(engine._page_download_name());
    const output = engine._page_output();
    const length = engine._page_output_length();
    // The Blob takes its own copy; the module's block goes right after.
    const blob = new Blob([engine.HEAPU8.subarray(output, output + length)], { type: "application/octet-stream" });
    engine._page_release_output();
    download = { url: URL.createObjectURL(blob), name };
    save.textContent = `Save ${name}`;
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

  // The file of the last job stays named beside the chooser: the chooser itself is
  // emptied for the next file (the same one again too), and would say none is chosen.
  function showChosen(name) {
    element("chosen-name").textContent = name;
    chosen.hidden = false;
  }

  // The end of every job, whatever happened in it: the page takes the next file.
  function ready(focus) {
    chooser.value = "";
    chooser.disabled = false;
    drop.removeAttribute("aria-busy");
    focus.focus();
    busy = false;
  }

  async function patch(file) {
    if (busy || !engine) return;
    busy = true;
    performance.mark("zarvona-job-start");
    if (download) URL.revokeObjectURL(download.url);
    download = null;
    save.hidden = true;
    chooser.disabled = true;
    drop.setAttribute("aria-busy", "true");
    show(null, `Patching ${file.name}\u2026`);
    showChosen(file.name);

    let success = false;
    try {
      let outcome;
      const begun = engine.ccall("page_begin", "number", ["string", "number"], [file.name, file.size]);
      if (begun) {
        let read = false;
        try {
          read = await readInto(file);
        } catch (error) {
          read = false;
        }
        outcome = read ? engine._page_run() : engine._page_unreadable();
      } else {
        outcome = engine._page_outcome();
      }
      success = withOutput.has(outcome);
      if (success) offerDownload();
      show(success ? "success" : "failure", text(engine._page_message()));
    } catch (error) {
      success = false;
      save.hidden = true;
      show("failure", unexpectedMessage.replace("{error}", String(error)));
    }
    ready(success ? save : chooser);
    // For whoever measures the page: the chosen file's size and the module's memory.
    performance.mark("zarvona-job-done", { detail: { bytes: file.size, memory: engine.HEAPU8.length } });
    performance.measure("zarvona-job", "zarvona-job-start", "zarvona-job-done");
  }

  function describeExpected(romName) {
    const size = text(engine._page_original_size());
    const crc = (engine._page_original_crc32() >>> 0).toString(16).toUpperCase().padStart(8, "0");
    const line = element("expected");
    line.textContent = "It needs the original Japanese ROM: ";
    const name = document.createElement("strong");
    name.textContent = romName;
    line.append(name, `, ${size} bytes, CRC-32 ${crc}. Yours may be named differently.`);
    // Its header's title, game code, region and revision, where the release put them in.
    const header = text(engine._page_expected_words());
    if (header) line.append(` ${header}`);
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
    if (event.dataTransfer) event.dataTransfer.dropEffect = busy || !engine ? "none" : "copy";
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

  async function start() {
    const wasm = carried("engine-wasm");
    const patchText = carried("patch");
    if (!wasm || !patchText) return unable(damagedPageMessage);
    if (typeof WebAssembly !== "object") return unable(noEngineMessage);
    const binary = new Uint8Array(wasm.length);
    if (!decodeBase64(wasm.text, binary)) return unable(damagedPageMessage);
    try {
      engine = await createPageEngine({ wasmBinary: binary });
    } catch (error) {
      // Refused by a policy or a setting, or a module this engine cannot compile.
      return unable(noEngineMessage);
    }

    // The patch goes straight into the module's memory; its text leaves the page.
    const romName = patchText.carrier.dataset.romName;
    const expectedRom = patchText.carrier.dataset.expectedRom || "";
    patchText.carrier.remove();
    const block = engine._page_patch_block(patchText.length);
    if (!block) return unable(text(engine._page_message()));
    if (!decodeBase64(patchText.text, engine.HEAPU8.subarray(block, block + patchText.length))) {
      return unable(damagedPageMessage);
    }
    // A damaged patch: the module has said so, and refuses every file from here on.
    if (!engine._page_describe_patch()) return unable(text(engine._page_message()));
    if (expectedRom) engine.ccall("page_expect_rom", "number", ["string"], [expectedRom]);
    describeExpected(romName);
    // The kinds of file the job takes, from its one list of archive kinds.
    chooser.accept = text(engine._page_accept());
    chooser.disabled = false;
    performance.mark("zarvona-ready");
    setTimeout(() => engine._page_warm_up(), 0);
  }

  start().catch((error) => unable(unexpectedMessage.replace("{error}", String(error))));
})();
