#include "assets/page_start_script.h"

#include <nlohmann/json.hpp>

#include "services/command.h"

namespace tessmora::assets {
namespace {

std::string jsString(std::string_view text) { return nlohmann::json(text).dump(); }

}  // namespace

std::string pageStartScript(std::string_view windowLabel, std::string_view webviewLabel, std::string_view launchKey) {
    // invoke posts the command to the ipc: scheme. Raw bytes go as the body unchanged, anything else as JSON. The
    // reply is JSON, text or nothing (204); any other status rejects with the shell's error text. The page's own
    // fetch and JSON are taken before the page runs, so a page script that replaces them never sees the key.
    return R"js((() => {
  'use strict';
  const define = (name, value) =>
    Object.defineProperty(globalThis, name, { value, writable: false, enumerable: false, configurable: false });
  const send = globalThis.fetch.bind(globalThis);
  const { parse, stringify } = JSON;
  const endpoint = )js" +
           jsString(services::ipcEndpoint) + R"js(;
  const keyHeader = )js" +
           jsString(services::headerNames::key) + R"js(;
  const key = )js" +
           jsString(launchKey) + R"js(;
  const invoke = async (command, payload, headers) => {
    const binary = payload instanceof Uint8Array || payload instanceof ArrayBuffer;
    const response = await send(endpoint + String(command), {
      method: 'POST',
      body: binary ? payload : stringify(payload ?? {}),
      headers: { ...headers, 'Content-Type': binary ? 'application/octet-stream' : 'application/json', [keyHeader]: key },
    });
    const text = await response.text();
    if (!response.ok) throw new Error(text);
    if (response.status === 204) return undefined;
    return (response.headers.get('Content-Type') ?? '').startsWith('application/json') ? parse(text) : text;
  };
  define('__TESSMORA_DESKTOP__', true);
  define('__TESSMORA_IPC__', Object.freeze({ windowLabel: )js" +
           jsString(windowLabel) + ", webviewLabel: " + jsString(webviewLabel) + R"js(, invoke }));
})();
)js";
}

}  // namespace tessmora::assets
