// The page around the patch job. The job itself, the patch, the .zip reader and every
// message are the WebAssembly module's (web/page_job.h); this script only moves bytes
// between the browser and the module's memory and shows what the module says.
"use strict";

(() => {
  const element = (id) => document.getElementById(id);
  const chooser = element("rom");
  const drop = element("drop");
  const message = element("message");
  const save = element("save");
  const icons = { success: element("icon-translated"), failure: element("icon-failure") };
  // JobOutcome's values with an output to download.
  const withOutput = new Set([0, 1]);

  let engine = null;
  let busy = false;
  let download = null;  // the object URL of the last output

  function base64Length(text) {
    const padding = text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
    return (text.length / 4) * 3 - padding;
  }

  // Decodes into target, which has exactly the decoded length.
  function decodeBase64(text, target) {
    if (typeof target.setFromBase64 === "function") {
      target.setFromBase64(text);
      return;
    }
    const binary = atob(text);
    for (let i = 0; i < binary.length; i++) target[i] = binary.charCodeAt(i);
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
    download = URL.createObjectURL(blob);
    save.href = download;
    save.download = name;
    save.textContent = `Save ${name}`;
    save.hidden = false;
  }

  async function patch(file) {
    if (busy || !engine) return;
    busy = true;
    performance.mark("zarvona-job-start");
    if (download) URL.revokeObjectURL(download);
    download = null;
    save.hidden = true;
    save.removeAttribute("href");
    chooser.disabled = true;
    drop.setAttribute("aria-busy", "true");
    show(null, `Patching ${file.name}\u2026`);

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

    const success = withOutput.has(outcome);
    if (success) offerDownload();
    show(success ? "success" : "failure", text(engine._page_message()));
    chooser.value = "";
    chooser.disabled = false;
    drop.removeAttribute("aria-busy");
    (success ? save : chooser).focus();
    busy = false;
    // For whoever measures the page: the chosen file's size and the module's memory.
    performance.mark("zarvona-job-done", { detail: { bytes: file.size, memory: engine.HEAPU8.length } });
    performance.measure("zarvona-job", "zarvona-job-start", "zarvona-job-done");
  }

  function grouped(number) {
    return number.toString().replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  }

  function describeExpected(romName) {
    const size = engine._page_original_size() >>> 0;
    const crc = (engine._page_original_crc32() >>> 0).toString(16).toUpperCase().padStart(8, "0");
    const line = element("expected");
    line.textContent = "It needs the original Japanese ROM: ";
    const name = document.createElement("strong");
    name.textContent = romName;
    line.append(name, `, ${grouped(size)} bytes, CRC-32 ${crc}. Yours may be named differently.`);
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

  async function start() {
    const wasmText = element("engine-wasm").textContent.trim();
    const wasm = new Uint8Array(base64Length(wasmText));
    decodeBase64(wasmText, wasm);
    engine = await createPageEngine({ wasmBinary: wasm });

    // The patch goes straight into the module's memory; its text leaves the page.
    const carrier = element("patch");
    const patchText = carrier.textContent.trim();
    const romName = carrier.dataset.romName;
    carrier.remove();
    const length = base64Length(patchText);
    const block = engine._page_patch_block(length);
    if (block) decodeBase64(patchText, engine.HEAPU8.subarray(block, block + length));
    if (!block || !engine._page_describe_patch()) {
      show("failure", text(engine._page_message()));
      return;
    }
    describeExpected(romName);
    chooser.disabled = false;
    performance.mark("zarvona-ready");
    setTimeout(() => engine._page_warm_up(), 0);
  }

  start();
})();
