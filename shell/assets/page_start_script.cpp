#include "assets/page_start_script.h"

#include <nlohmann/json.hpp>

#include "services/command.h"

namespace tessmora::assets {
namespace {

std::string jsString(std::string_view text) { return nlohmann::json(text).dump(); }

}  // namespace

std::string pageStartScript(std::string_view windowLabel, std::string_view webviewLabel, std::string_view launchKey) {
    // invoke posts the command to the ipc: scheme. Raw bytes go as the body unchanged, anything else as JSON encoded
    // to UTF-8, always with the body's length. The reply is JSON, text or nothing (204); any other status rejects
    // with the shell's error text.
    // Page scripts run in the same world and may replace globals or add getters to Object.prototype, which every
    // lookup of a missing property reaches. So everything the bridge uses is taken before the page runs, and every
    // object it hands to fetch has no prototype: a getter on Object.prototype never sees the key.
    return R"js((() => {
  'use strict';
  const { create, defineProperty, freeze, getOwnPropertyDescriptor, getPrototypeOf } = Object;
  const { apply, ownKeys } = Reflect;
  const define = (name, value) =>
    defineProperty(globalThis, name, { value, writable: false, enumerable: false, configurable: false });
  const send = globalThis.fetch.bind(globalThis);
  const { parse, stringify } = JSON;
  const toText = String;
  const encode = TextEncoder.prototype.encode.bind(new TextEncoder());
  const Bytes = Uint8Array;
  // Brand checks that no page script can fool: the intrinsic getters throw or answer undefined for anything else.
  const typedArrayTag = getOwnPropertyDescriptor(getPrototypeOf(Bytes.prototype), Symbol.toStringTag).get;
  const typedArrayLength = getOwnPropertyDescriptor(getPrototypeOf(Bytes.prototype), 'byteLength').get;
  const bufferLength = getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
  const byteLengthOf = (payload) => {
    if (apply(typedArrayTag, payload, []) === 'Uint8Array') return apply(typedArrayLength, payload, []);
    try {
      return apply(bufferLength, payload, []);
    } catch {
      return null;
    }
  };
  // Plain index loops and no array methods: a page may replace array iteration too.
  const record = (...pairs) => {
    const target = create(null);
    for (let i = 0; i < pairs.length; i += 2) target[pairs[i]] = pairs[i + 1];
    return target;
  };
  const endpoint = )js" +
           jsString(services::ipcEndpoint) + R"js(;
  const keyHeader = )js" +
           jsString(services::headerNames::key) + R"js(;
  const lengthHeader = )js" +
           jsString(services::headerNames::bodyLength) + R"js(;
  const key = )js" +
           jsString(launchKey) + R"js(;
  const invoke = async (command, payload, headers) => {
    let length = byteLengthOf(payload);
    const binary = length !== null;
    const body = binary ? payload : encode(stringify(payload ?? {}));
    if (!binary) length = apply(typedArrayLength, body, []);
    const fields = create(null);
    if (headers !== null && typeof headers === 'object') {
      const names = ownKeys(headers);
      for (let i = 0; i < names.length; i += 1) {
        if (typeof names[i] === 'string') fields[names[i]] = toText(headers[names[i]]);
      }
    }
    fields['Content-Type'] = binary ? 'application/octet-stream' : 'application/json';
    fields[lengthHeader] = toText(length);
    fields[keyHeader] = key;
    const response = await send(endpoint + toText(command), record('method', 'POST', 'body', body, 'headers', fields));
    const text = await response.text();
    if (!response.ok) throw new Error(text);
    if (response.status === 204) return undefined;
    return (response.headers.get('Content-Type') ?? '').startsWith('application/json') ? parse(text) : text;
  };
  define('__TESSMORA_DESKTOP__', true);
  define('__TESSMORA_IPC__', freeze(record('windowLabel', )js" +
           jsString(windowLabel) + ", 'webviewLabel', " + jsString(webviewLabel) + R"js(, 'invoke', invoke)));
})();
)js";
}

}  // namespace tessmora::assets
