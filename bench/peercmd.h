// The command line shared by the peer programs (sqlitepeer, lmdbpeer), which bench/run times
// as whole processes beside the kit's programs:
//   load [FILE]  the std lines of FILE (else standard input) into the database, made when
//                missing, in one transaction; a line's end (LF, CR LF) is not part of its key,
//                empty lines are passed over
//   count        prints the number of keys
//   scan         prints every key, a line each, in key order (as obsspan - does)
//   stars        prints each star once, in key order (as allstars does)
// A failure ends the program with status 1 and the library's words on standard error.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

// open(writable) gives the peer; name and usage are for the messages.
template <class Open>
int peercmd(const char* name, const char* usage, const char* command, const char* file, Open open)
{
    auto put = [](const char* key, size_t len) {
        std::fwrite(key, 1, len, stdout);
        std::fputc('\n', stdout);
    };
    bool load = std::strcmp(command, "load") == 0;
    if (file && !load) {
        std::fputs(usage, stderr);
        return 1;
    }
    try {
        if (load) {
            FILE* in = file ? std::fopen(file, "rb") : stdin;
            if (!in) throw std::runtime_error(std::string("cannot open ") + file);
            auto peer = open(true);
            peer->begin();
            char* line = nullptr;
            size_t cap = 0;
            ssize_t got;
            while ((got = getline(&line, &cap, in)) > 0) {
                size_t len = std::strcspn(line, "\r\n");
                if (len) peer->insert(line, len);
            }
            bool bad = std::ferror(in);
            std::free(line);
            if (in != stdin) std::fclose(in);
            if (bad) throw std::runtime_error("read error - input");
            peer->commit();
        } else if (std::strcmp(command, "count") == 0) {
            std::printf("%ld\n", open(false)->count());
        } else if (std::strcmp(command, "scan") == 0) {
            open(false)->scan(put);
        } else if (std::strcmp(command, "stars") == 0) {
            open(false)->stars(put);
        } else {
            std::fputs(usage, stderr);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: write error - output\n", name);
        return 1;
    }
    return 0;
}

}  // namespace bench
