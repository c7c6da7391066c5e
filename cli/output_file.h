// The one way introtool writes a file, so that a failure or an interruption never leaves a
// half-written file under the output's name, and never harms what the name already holds.
//
//   if (!output_check(path, output_kind::any, error)) return cli_usage_error(error);  // before long work
//   output_file out;
//   if (!output_open(out, path, error)) return cli_failure(error);
//   ... write to out.fd (output_write, or hand it to a library or a child) ...
//   if (!output_commit(out, error)) return cli_failure(error);  // or output_discard(out)
//
// How OUT is written depends on what the name holds (symbolic links are followed to decide):
// - a process's open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N, or
//   a link to one): written in place, whatever the descriptor holds (a file, a pipe, a
//   terminal); this process's own descriptor is used itself, at its offset. Output that needs
//   a regular file to be made (a video, whose index goes first) is made aside and copied in.
// - nothing, or a regular file: a new file is created in OUT's folder under a short random name
//   (".NAME.XXXXXXXX", NAME cut to a few dozen bytes), exclusively and without following a link
//   planted there, and renamed over OUT once it is complete and on disk. It takes the permission
//   bits of the file it replaces. Like any rename, it replaces a symbolic link by the new file,
//   and a file with other hard links gets a new inode: the other names keep the old contents.
//   Until the rename, an interruption removes the temporary file.
// - a device, a FIFO or a socket: written in place, never replaced (/dev/null stays a device).
//   It is opened without waiting: a FIFO that no program reads is refused, not waited on.
// - a folder: refused.
#pragma once

#include <cstddef>
#include <string>

// What a command can write: a video must go to a regular file or a descriptor, other outputs
// also to a device.
enum class output_kind { any, regular_file };

struct output_file {
  std::string path;  // OUT, as given
  std::string temp;  // the temporary name, empty when writing in place
  int fd = -1;       // open for writing (and for reading when temporary)
};

// The checks that can be made before any work: OUT is not a folder (nor, for regular_file, a
// device or the like); a descriptor it names, whatever it holds, is open for writing; otherwise its folder exists
// and can be written to, its name fits the folder's name length limit, and an existing OUT may
// be replaced there (in a sticky folder such as /tmp, only its owner or the folder's may). On
// failure `error` holds the reason in one line.
bool output_check(const std::string& path, output_kind kind, std::string& error);
// Opens OUT for writing as described above; for regular_file, a device, a FIFO or a socket at
// OUT is refused ("'OUT' is not a regular file").
bool output_open(output_file& out, const std::string& path, std::string& error,
                 output_kind kind = output_kind::any);
// Writes all of `bytes`; false with the system's reason otherwise.
bool output_write(output_file& out, const void* data, std::size_t bytes, std::string& error);
// Whether the commit may replace what OUT's name holds by then, or must find it free.
enum class output_existing { replaced, kept };
// Ends the writing: flushes a temporary file to disk and renames it over OUT (with kept, only
// while OUT's name holds nothing: EEXIST otherwise), or closes OUT when written in place. On
// failure nothing is left behind and `error` says why.
bool output_commit(output_file& out, std::string& error, output_existing existing = output_existing::replaced);
// Abandons the writing and removes the temporary file.
void output_discard(output_file& out);

// Writes all of `bytes` to `fd`; on failure returns the system's error number, otherwise 0.
int output_write_all(int fd, const void* data, std::size_t bytes);
// "cannot write 'OUT': REASON" for the system error `error_number`.
std::string output_error(const std::string& path, int error_number);

// The folder for temporary files: $TMPDIR, else /tmp.
std::string output_temporary_folder();

// Copies everything in the file behind `from`, from its start, to `to`; 0, or the error number
// of the failed read or write.
int output_copy_all(int from, int to);

// A scratch file in `folder` that has no name: created exclusively under a random name and
// unlinked at once, so that nothing of it can remain. Returns its descriptor (read and write),
// or -1 with `error` set.
int output_scratch_open(const std::string& folder, std::string& error);

// A log for another program's messages, in the temporary folder ($TMPDIR, else /tmp), created
// exclusively as "introtool-PURPOSE-XXXXXXXX.log". An interruption removes it until output_log_close,
// which removes it unless asked to keep it (to name it in a message). Returns its descriptor
// (read and write) with `name` set, or -1 with `error` set.
int output_log_open(const std::string& purpose, std::string& name, std::string& error);
void output_log_close(int fd, const std::string& name, bool keep);
