/*
 * Gives the context's data manager one custom proxy with an empty exception list, and hooks the
 * context's download signal so that a download is cancelled as soon as it is announced.
 */
#include "platform/gtk/network_confinement.h"

namespace tessmora::platform::gtk {
namespace {

void cancelDownload(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

}  // namespace

void confineToTheShell(WebKitWebContext* context, const std::string& closedProxy) {
    const char* noExceptions[] = {nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(closedProxy.c_str(), noExceptions);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    // The data manager keeps its own copy, so the settings made here are freed here.
    webkit_network_proxy_settings_free(proxy);
    g_signal_connect(context, "download-started", G_CALLBACK(cancelDownload), nullptr);
}

}  // namespace tessmora::platform::gtk
