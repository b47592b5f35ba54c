// The bare window's stage mode: what the shell does with a download chunk, without the
// shell's command path. Written in C++ to use the shell's own chunk decoder.
#pragma once
#include <gio/gio.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    gint64 decoded;    // bytes appended, or -1 when the body is not base64
    gint64 decode_us;  // time spent decoding
    gint64 append_us;  // time spent opening, appending to and closing the staged file
} BareStageResult;

// Decodes one body with the shell's chunk decoder and appends the bytes to `path` the way
// the shell appends to its staged file.
BareStageResult bare_stage_body(GBytes* body, const char* path);

// The staged file's path: "bare-stage.bin" in the shell's staging folder below TMPDIR,
// created afresh (empty) by this call.
const char* bare_stage_begin(void);

#ifdef __cplusplus
}
#endif
