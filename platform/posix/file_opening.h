#pragma once
// Opening and creating files on the disk so that what a folder holds cannot stall or
// redirect the program: a pipe, a device or a folder planted under a file's name, or a
// symbolic link planted where a file is written.
#include <cstdio>
#include <string>

namespace kobu::platform {

// fopen for a disk path and a stdio mode ("rb", "wb", "ab", "r+b"...), for regular files
// only: anything else gives nullptr (errno EISDIR for a folder, EINVAL otherwise) without
// waiting for the other end of a pipe. Reading follows a symbolic link to its file;
// writing never does (ELOOP), so bytes meant for this name never land in another file.
std::FILE* open_regular_file(const std::string& disk_path, const char* mode);

// Creates a new, empty file for writing ("wb"), named `disk_prefix` followed by six
// random letters and digits, in the prefix's folder. Nothing that exists is opened, a
// symbolic link included; a name that is taken is passed over for another. The file's
// disk path goes to `created`. nullptr (with errno) when no file can be made there.
std::FILE* create_unique_file(const std::string& disk_prefix, std::string& created);

}  // namespace kobu::platform
