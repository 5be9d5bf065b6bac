/*
 * Prunes a WebKit context menu in place: one walk decides what goes, and a second loop removes it.
 * An item's stock action and the clicked spot settle its fate, with separators judged by their
 * neighbours.
 */
#include "platform/gtk/context_menu.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tessmora::platform::gtk {
namespace {

// An allow list, so that items of later engine versions stay out too.
constexpr std::array editingActions{
    WEBKIT_CONTEXT_MENU_ACTION_CUT,
    WEBKIT_CONTEXT_MENU_ACTION_COPY,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE,
    WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
    WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
    WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
    WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
    WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
    WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
    WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
};

bool isEditing(WebKitContextMenuAction action) {
    return std::ranges::find(editingActions, action) != editingActions.end();
}

bool keeps(WebKitContextMenuItem* item, WebKitHitTestResult* target) {
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    // Tested first, so a selection inside a text field gets the full editing list and not just
    // Copy.
    if (webkit_hit_test_result_context_is_editable(target)) return isEditing(action);
    return action == WEBKIT_CONTEXT_MENU_ACTION_COPY && webkit_hit_test_result_context_is_selection(target);
}

}  // namespace

void keepEditingItems(WebKitContextMenu* menu, WebKitHitTestResult* target) {
    // Collected first: removing an item while walking the list would cut the walk short. A separator stays only
    // between two kept items.
    std::vector<WebKitContextMenuItem*> dropped;
    // The separator seen since the last kept item, undecided until another kept item follows.
    WebKitContextMenuItem* pendingSeparator = nullptr;
    bool keptAny = false;
    for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
        if (webkit_context_menu_item_is_separator(item)) {
            // Dropped items do not count as neighbours: in a text field, Copy, separator, Reload,
            // separator, Paste becomes Copy, separator, Paste.
            if (pendingSeparator || !keptAny) {
                dropped.push_back(item);
            } else {
                pendingSeparator = item;
            }
        } else if (keeps(item, target)) {
            keptAny = true;
            // Forgetting the separator here is what keeps it in the menu.
            pendingSeparator = nullptr;
        } else {
            dropped.push_back(item);
        }
    }
    // Nothing kept follows this one, so it would end the menu and double the separator that the
    // About entry brings.
    if (pendingSeparator) dropped.push_back(pendingSeparator);
    for (WebKitContextMenuItem* item : dropped) webkit_context_menu_remove(menu, item);
}

}  // namespace tessmora::platform::gtk
