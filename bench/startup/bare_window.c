// A bare WebKitGTK window: one GtkWindow with one WebKitWebView that loads the address given
// on the command line. It is the reference the shell is measured against (start-up time,
// memory, command round trips) and the program that proves the e2e sandbox works.
//
//   korvi-bare-window [--echo-scheme] [--discard-scheme] [--stage-scheme] URL
//
// Prints one line on standard output when the main frame has loaded:
//   "bare-window: load finished URL"            the page loaded
//   "bare-window: load failed URL: MESSAGE"     the load failed (TLS errors included)
// With --echo-scheme it also answers fetch(POST) calls to the custom scheme "kvecho:" by
// sending the request body back, the way a shell's command transport would at its cheapest.
// With --discard-scheme it answers fetch(POST) calls to "kvdiscard:" by reading the whole
// body and answering its length, the cheapest taker of a large upload.
// With --stage-scheme it answers fetch(POST) calls to "kvstage:" by decoding the base64 body
// with the shell's chunk decoder and appending the bytes to "bare-stage.bin" in the shell's
// staging folder, answering {"received": total appended, "decode_us", "append_us"}: the same
// work as the shell's chunk command, without its command path.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

#include "bare_stage.h"

static const char kEchoScheme[] = "kvecho";
static const char kDiscardScheme[] = "kvdiscard";
static const char kStageScheme[] = "kvstage";

typedef struct {
    const char* path;  // the staged file
    gint64 received;   // bytes appended so far
} StageState;

typedef struct {
    gboolean failed;  // "load-finished" also fires after "load-failed"
} LoadState;

static GBytes* read_body(WebKitURISchemeRequest* request) {
    GBytes* body = NULL;
    GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
    if (in != NULL) {
        // The body of a fetch() is in memory, so reading it whole does not block for long.
        body = g_input_stream_read_bytes(in, 64 * 1024 * 1024, NULL, NULL);
        g_object_unref(in);
    }
    return body != NULL ? body : g_bytes_new_static("", 0);
}

static void finish_with(WebKitURISchemeRequest* request, GBytes* reply) {
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(reply);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(reply));
    webkit_uri_scheme_response_set_status(response, 200, "OK");

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin =
        request_headers ? soup_message_headers_get_one(request_headers, "Origin") : NULL;
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin ? origin : "*");
    soup_message_headers_append(headers, "Content-Type", "application/json");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
}

static void on_echo_request(WebKitURISchemeRequest* request, gpointer user_data) {
    (void)user_data;
    g_autoptr(GBytes) body = read_body(request);
    finish_with(request, body);
}

static void on_discard_request(WebKitURISchemeRequest* request, gpointer user_data) {
    (void)user_data;
    g_autoptr(GBytes) body = read_body(request);
    char* text = g_strdup_printf("{\"received\":%" G_GSIZE_FORMAT "}", g_bytes_get_size(body));
    g_autoptr(GBytes) reply = g_bytes_new_take(text, strlen(text));
    finish_with(request, reply);
}

static void on_stage_request(WebKitURISchemeRequest* request, gpointer user_data) {
    StageState* stage = user_data;
    g_autoptr(GBytes) body = read_body(request);
    BareStageResult result = bare_stage_body(body, stage->path);
    char* text;
    if (result.decoded < 0) {
        text = g_strdup("{\"error\":\"stage failed\"}");
    } else {
        stage->received += result.decoded;
        text = g_strdup_printf("{\"received\":%" G_GINT64_FORMAT ",\"decode_us\":%" G_GINT64_FORMAT
                               ",\"append_us\":%" G_GINT64_FORMAT "}",
                               stage->received, result.decode_us, result.append_us);
    }
    g_autoptr(GBytes) reply = g_bytes_new_take(text, strlen(text));
    finish_with(request, reply);
}

static void register_scheme(WebKitWebContext* context, const char* scheme,
                            WebKitURISchemeRequestCallback callback, gpointer user_data) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure, or https pages block the call as mixed content.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    webkit_web_context_register_uri_scheme(context, scheme, callback, user_data, NULL);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer user_data) {
    LoadState* state = user_data;
    if (event == WEBKIT_LOAD_STARTED) state->failed = FALSE;
    if (event != WEBKIT_LOAD_FINISHED || state->failed) return;
    printf("bare-window: load finished %s\n", webkit_web_view_get_uri(view));
    fflush(stdout);
}

static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, const char* uri,
                               GError* error, gpointer user_data) {
    (void)view;
    (void)event;
    LoadState* state = user_data;
    state->failed = TRUE;
    printf("bare-window: load failed %s: %s\n", uri, error ? error->message : "unknown error");
    fflush(stdout);
    return FALSE;
}

static gboolean on_tls_error(WebKitWebView* view, const char* uri, GTlsCertificate* certificate,
                             GTlsCertificateFlags errors, gpointer user_data) {
    (void)view;
    (void)certificate;
    LoadState* state = user_data;
    state->failed = TRUE;
    printf("bare-window: load failed %s: TLS error flags 0x%x\n", uri, (unsigned)errors);
    fflush(stdout);
    return TRUE;  // handled: the load stops here
}

int main(int argc, char** argv) {
    gboolean echo_scheme = FALSE;
    gboolean discard_scheme = FALSE;
    gboolean stage_scheme = FALSE;
    const char* url = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--echo-scheme") == 0)
            echo_scheme = TRUE;
        else if (strcmp(argv[i], "--discard-scheme") == 0)
            discard_scheme = TRUE;
        else if (strcmp(argv[i], "--stage-scheme") == 0)
            stage_scheme = TRUE;
        else
            url = argv[i];
    }
    if (url == NULL) {
        fprintf(stderr, "usage: %s [--echo-scheme] [--discard-scheme] [--stage-scheme] URL\n",
                argv[0]);
        return 2;
    }

    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_get_default();
    StageState stage = {NULL, 0};
    if (echo_scheme) register_scheme(context, kEchoScheme, on_echo_request, NULL);
    if (discard_scheme) register_scheme(context, kDiscardScheme, on_discard_request, NULL);
    if (stage_scheme) {
        stage.path = bare_stage_begin();
        register_scheme(context, kStageScheme, on_stage_request, &stage);
    }

    LoadState state = {FALSE};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare-window");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_maximize(GTK_WINDOW(window));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &state);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_error), &state);
    gtk_container_add(GTK_CONTAINER(window), view);

    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
