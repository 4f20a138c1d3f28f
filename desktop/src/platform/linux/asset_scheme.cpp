/*
 * Answers requests for the app's URI scheme, preparing each asset on a worker thread. on_request
 * packs a Job into a GTask, answer_on_worker fills in its response, and finish, back in the main
 * context that created the task, turns that into a WebKit response. The Job belongs to the task
 * and passes from one step to the next, so it needs no lock. The worker never touches the WebKit
 * request.
 */
#include "asset_scheme.h"

#include "glib_handles.h"

#include <libsoup/soup.h>
#include <memory>
#include <new>
#include <string>

namespace quillarby::desktop::linux_host {
namespace {

struct Job {
    // Borrowed from the AppOriginServer, which must stay alive while a worker runs.
    const AssetProtocol* protocol;
    std::string uri;
    AssetResponse response;
    bool failed = false;
};

void answer_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    // Standard exceptions end here as a flag, since they must not unwind through GLib's C code.
    try {
        job->response = job->protocol->answer(job->uri);
    } catch (const std::bad_alloc&) {
        job->failed = true;
    } catch (const std::exception&) {
        job->failed = true;
    }
    // TRUE even after a failure: finish looks at the Job's flag, not at the task's result.
    g_task_return_boolean(task, TRUE);
}

void free_body(gpointer data) {
    delete static_cast<std::vector<std::uint8_t>*>(data);
}

void finish(GObject*, GAsyncResult* result, gpointer request_data) {
    // The reference taken when the request came.
    const auto request = adopt(static_cast<WebKitURISchemeRequest*>(request_data));
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    if (job->failed) {
        const GErrorHandle error(
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The asset could not be prepared"));
        webkit_uri_scheme_request_finish_error(request.get(), error.get());
        return;
    }
    // The body moves to a vector of its own that the GBytes frees through free_body, so the data
    // is not copied and can outlive the Job while WebKit still reads the stream.
    auto* body = new std::vector<std::uint8_t>(std::move(job->response.body));
    const GBytesRef bytes(g_bytes_new_with_free_func(body->data(), body->size(), free_body, body));
    const auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const auto response = adopt(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(job->response.status),
                                          nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), job->response.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : job->response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    // The response takes over the headers.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request.get(), response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* job = new Job{
        static_cast<const AssetProtocol*>(data), webkit_uri_scheme_request_get_uri(request), {}};
    // Keeps the request alive until finish, which adopts this reference.
    g_object_ref(request);
    const auto task = adopt(g_task_new(nullptr, nullptr, finish, request));
    g_task_set_task_data(task.get(), job, [](gpointer p) { delete static_cast<Job*>(p); });
    // The running task holds its own reference, so the local handle may go when this function
    // returns. The Job is deleted with the task.
    g_task_run_in_thread(task.get(), answer_on_worker);
}

} // namespace

AppOriginServer::AppOriginServer(const AssetProvider& provider, std::string content_security_policy)
    : protocol_(provider, std::move(content_security_policy)) {}

void AppOriginServer::register_on(WebKitWebContext* context) const {
    const std::string scheme(kAppScheme);
    // The C interface takes a non-const pointer; on_request casts it back to const. No destroy
    // function is passed, because the context does not own the protocol object.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request,
                                           const_cast<AssetProtocol*>(&protocol_), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

} // namespace quillarby::desktop::linux_host
