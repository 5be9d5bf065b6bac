/*
 * Settles which language a dialog is shown in, from the page's own declaration or from the
 * system's locale list. findDialogLanguage checks the page's address and starts a script;
 * onLanguageRead receives its result and hands the language on. The callback travels between the
 * two on the heap, since the script ends after the first has returned.
 */
#include "platform/gtk/dialog_language.h"

#include <memory>
#include <optional>
#include <string_view>

#include "platform/gtk/gobject_ptr.h"
#include "preferred_languages.h"
#include "services/permission.h"

namespace tessmora::platform::gtk {
namespace {

// Names the world in which the shell reads the page; WebKit makes it on first use.
constexpr const char* shellWorld = "tessmora-shell";

using Done = std::function<void(dialogs::Language)>;

// Takes over the callback allocated by findDialogLanguage and frees it after its single call.
void onLanguageRead(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Done> done(static_cast<Done*>(data));
    g_autoptr(GError) error = nullptr;
    const GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    std::optional<std::string> declared;
    // A failed script gives a null value; that or a result of another type leaves dialogLanguage
    // with the system's languages alone.
    if (value && jsc_value_is_string(value.get())) {
        const GCharPtr text(jsc_value_to_string(value.get()));
        declared = text.get();
    }
    (*done)(dialogs::dialogLanguage(declared, systemLanguages()));
}

}  // namespace

std::vector<std::string> systemLanguages() {
    std::vector<std::string_view> localeNames;
    for (const gchar* const* name = g_get_language_names(); *name; ++name) localeNames.emplace_back(*name);
    return preferredLanguages(localeNames);
}

void findDialogLanguage(WebKitWebView* view, const std::string& pageOrigin, Done done) {
    const char* address = view ? webkit_web_view_get_uri(view) : nullptr;
    // A missing view, or one that has loaded nothing yet, is answered at once, like a foreign
    // page.
    if (!address || !services::isAppAddress(address, pageOrigin)) {
        return done(dialogs::systemLanguage(systemLanguages()));
    }
    const std::string_view script = "document.documentElement.lang";
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), shellWorld, nullptr,
                                        nullptr, onLanguageRead, new Done(std::move(done)));
}

}  // namespace tessmora::platform::gtk
