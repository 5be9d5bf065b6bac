#include "assets/page_start_script.h"

#include <nlohmann/json.hpp>

namespace tessmora::assets {

std::string pageStartScript(std::string_view windowLabel, std::string_view webviewLabel) {
    // The native command channel is not connected yet, so every command fails the way a refused one would:
    // with a rejected promise, never a thrown call.
    return R"js((() => {
  'use strict';
  const define = (name, value) =>
    Object.defineProperty(globalThis, name, { value, writable: false, enumerable: false, configurable: false });
  const invoke = (command, payload, headers) =>
    Promise.reject(new Error(`Tessmora IPC is not available: ${String(command)}`));
  define('__TESSMORA_DESKTOP__', true);
  define('__TESSMORA_IPC__', Object.freeze({ windowLabel: )js" +
           nlohmann::json(windowLabel).dump() + ", webviewLabel: " + nlohmann::json(webviewLabel).dump() +
           R"js(, invoke }));
})();
)js";
}

}  // namespace tessmora::assets
