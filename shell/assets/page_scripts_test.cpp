/*
 * Checks the two page scripts, mostly as they are embedded in this executable. The launch values
 * are read back out of the finished start script and compared as JSON, or looked for as raw text
 * where the escaping itself matters. A set without any files covers the failure path.
 */
#include "assets/page_scripts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessmora::assets {
namespace {

// The launch's values as the start script holds them: the one JSON object that stands where the placeholder was.
nlohmann::json launchValuesIn(const std::string& script) {
    // The object is taken from the first "{" after the call to the first "}" after that, so this
    // helper only suits values that contain no "}" themselves.
    const std::size_t call = script.find("installIpcBridge(globalThis, ");
    EXPECT_NE(call, std::string::npos);
    const std::size_t start = script.find('{', call);
    const std::size_t end = script.find('}', start);
    return nlohmann::json::parse(script.substr(start, end - start + 1));
}

TEST(PageScripts, TheStartScriptCarriesThisLaunchsValuesInPlaceOfItsPlaceholder) {
    const auto script =
        startScript(pageScriptSet(), {"main", "main", "0123456789abcdef0123456789abcdef", std::nullopt});
    ASSERT_TRUE(script) << script.error();
    EXPECT_EQ(script->find("TESSMORA_LAUNCH_VALUES"), std::string::npos);
    EXPECT_EQ(launchValuesIn(*script), nlohmann::json::parse(R"({"windowLabel": "main", "webviewLabel": "main",
                                                                  "key": "0123456789abcdef0123456789abcdef",
                                                                  "restart": null})"));
    // A second script with another key and a restart reason shows that the values come from each
    // call; "memory" arrives as a string where the first script has null.
    const auto again = startScript(pageScriptSet(), {"main", "main", "fedc", "memory"});
    EXPECT_EQ(launchValuesIn(*again)["restart"], "memory");
    EXPECT_NE(script->find("__TESSMORA_IPC__"), std::string::npos);
    EXPECT_NE(script->find("ipc://localhost/"), std::string::npos);
}

TEST(PageScripts, ValuesThatCouldEndTheObjectStayInsideTheirStrings) {
    // The window label tries to close its string, the object and the call. The label of the web
    // view ends in U+2028, which must appear as a six-character escape. The text is searched
    // directly because the "}" in the label would cut launchValuesIn short.
    const auto script = startScript(pageScriptSet(), {"m\"}); alert(1); ({\"", "m\u2028", "k</script>", std::nullopt});
    ASSERT_TRUE(script) << script.error();
    EXPECT_NE(script->find(R"("windowLabel":"m\"}); alert(1); ({\"")"), std::string::npos) << *script;
    EXPECT_NE(script->find(R"("webviewLabel":"m\u2028")"), std::string::npos) << "a line separator is escaped";
}

TEST(PageScripts, TheDragEventScriptIsEmbeddedWhole) {
    const auto script = dragEventScript(pageScriptSet());
    ASSERT_TRUE(script) << script.error();
    EXPECT_NE(script->find("__TESSMORA_DROP__"), std::string::npos);
}

// The set is empty, so the lookup fails before any placeholder is searched for.
TEST(PageScripts, AStartScriptWithoutItsPlaceholderIsABrokenBuild) {
    const EmbeddedAssetSet empty({}, {}, {});
    EXPECT_EQ(startScript(empty, {"main", "main", "key", std::nullopt}).error(),
              "the page script /start-script.js is missing from the build");
}

}  // namespace
}  // namespace tessmora::assets
