#include "drop/page_drag_events.h"

#include <nlohmann/json.hpp>

#include "drop/drop_registry.h"

namespace tessmora::drop {
namespace {

constexpr std::string_view entryPoint = "__TESSMORA_DROP__";

std::string call(std::string_view method, const nlohmann::json& arguments) {
    // An array: its brackets become the call's parentheses. Names that are not UTF-8 get U+FFFD.
    std::string text = arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.front() = '(';
    text.back() = ')';
    return "return " + std::string(entryPoint) + "." + std::string(method) + text + ";";
}

}  // namespace

std::string pageDragScript() {
    // Page scripts can call the entry point too, but it only dispatches events; the files a drop makes readable
    // are named by that drop's one-time paths, which reach the page only as the drop's own File objects.
    return R"js((() => {
  'use strict';
  const fileTypes = Object.freeze(['Files']);
  const effects = ['none', 'copy', 'link', 'move'];
  let current = null;
  let standInChunk = null;

  // WebKit keeps a constructed DataTransfer's effects at "none" and hides "Files" until a file is added, so the
  // drag's own values live in properties of this one object.
  const transfer = (files, effect) => {
    const data = new DataTransfer();
    for (const file of files) data.items.add(file);
    let dropEffect = effect;
    Object.defineProperties(data, {
      dropEffect: { get: () => dropEffect, set: (value) => { if (effects.includes(value)) dropEffect = value; } },
      effectAllowed: { get: () => 'copy', set: () => {} },
    });
    if (files.length === 0) Object.defineProperty(data, 'types', { get: () => fileTypes });
    return data;
  };

  const fire = (type, target, x, y, data) =>
    !target.dispatchEvent(new DragEvent(type, {
      bubbles: true, cancelable: type !== 'dragleave', composed: true, view: window,
      clientX: x, clientY: y, dataTransfer: data,
    }));

  const elementAt = (x, y) => document.elementFromPoint(x, y) ?? document.documentElement;

  const leaveCurrent = (x, y) => {
    if (current?.isConnected) fire('dragleave', current, x, y, transfer([], 'none'));
    current = null;
  };

  const over = (x, y) => {
    const target = elementAt(x, y);
    if (target !== current) {
      fire('dragenter', target, x, y, transfer([], 'copy'));
      leaveCurrent(x, y);
      current = target;
    }
    const data = transfer([], 'copy');
    return fire('dragover', current, x, y, data) ? data.dropEffect : 'none';
  };

  // Stands in for a file the studio refuses by its size alone: the right size, built from one shared zero
  // chunk, so neither the shell nor the page holds the file's bytes.
  const standIn = (size) => {
    standInChunk ??= new Blob([new Uint8Array(1 << 20)]);
    const parts = [];
    for (let left = size; left > 0; left -= standInChunk.size) parts.push(standInChunk.slice(0, left));
    return parts;
  };

  const load = async (file) => {
    const options = { type: file.type, lastModified: file.lastModified };
    if (file.address === null) return new File(standIn(file.size), file.name, options);
    try {
      const response = await fetch(file.address, { cache: 'no-store' });
      return response.ok ? new File([await response.blob()], file.name, options) : null;
    } catch {
      return null; // gone or changed since the drop: left out, as it cannot be read
    }
  };

  const drop = async (x, y, files) => {
    const loaded = [];
    for (const file of files) loaded.push(await load(file)); // one at a time: the shell holds one file's bytes
    const readable = loaded.filter((file) => file !== null);
    const target = current?.isConnected ? current : elementAt(x, y); // the page may have replaced it meanwhile
    current = null;
    return fire('drop', target, x, y, transfer(readable, 'copy'));
  };

  Object.defineProperty(globalThis, ')js" +
           std::string(entryPoint) + R"js(', {
    value: Object.freeze({ over, leave: () => leaveCurrent(0, 0), drop }),
    writable: false, enumerable: false, configurable: false,
  });
})();
)js";
}

std::string dragOverCall(double x, double y) { return call("over", {x, y}); }

std::string dragLeaveCall() { return call("leave", nlohmann::json::array()); }

std::string dropCall(double x, double y, std::string_view origin, std::string_view token,
                     std::span<const DroppedFile> files) {
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t index = 0; index < files.size(); ++index) {
        const DroppedFile& file = files[index];
        list.push_back({
            {"name", file.name},
            {"size", file.size},
            {"type", file.mediaType},
            {"lastModified", file.lastModified},
            {"address", file.readable() ? nlohmann::json(std::string(origin) + droppedFilePath(token, index))
                                        : nlohmann::json(nullptr)},
        });
    }
    return call("drop", {x, y, list});
}

}  // namespace tessmora::drop
