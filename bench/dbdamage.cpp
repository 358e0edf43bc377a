// dbdamage: the damaged-database campaign, run by hand at any size. It makes a real
// observation database and a VARTYPE, then seeded corrupted copies of them, runs the readers
// and writers of the kit on each copy and prints the faults found per kind of damage and
// program (the rules are in bench/campaign.h), then a summary line. Status 0 when no run broke
// a rule, 1 when one did, 2 when the campaign could not be set up.
//
// usage: dbdamage [-n copies] [-s seed] [-j jobs] [-t seconds] [-b bindir] [-d datadir]
//                 [-k kind,...] [-p program,...] [-r rotate] [-l]
//   -n copies (300), -s seed (1), -j runs at once (4), -t timeout of a run (20 s);
//   -b the programs (build-asan/bin when it is built, else this build's), -d the real data;
//   -k and -p choose kinds and programs (labels as in the table); -r runs only that many
//   programs on each copy, in turn; -l lists every run that broke a rule. The runs done so
//   far are counted on standard error.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/campaign.h"

namespace {

std::vector<std::string> split(const std::string& s)
{
    std::vector<std::string> v;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) v.push_back(item);
    return v;
}

void usage()
{
    std::fputs(
        "usage: dbdamage [-n copies] [-s seed] [-j jobs] [-t seconds] [-b bindir] [-d datadir]\n"
        "                [-k kind,...] [-p program,...] [-r rotate] [-l]\n",
        stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    campaign::plan pl;
    pl.copies = 300;
    pl.progress = true;
    campaign::config cf;
    cf.data = std::string(KIT_SHARED_DIR) + "/data/aavso";
    std::string asan = std::string(KIT_SOURCE_DIR) + "/build-asan/bin";
    cf.bin = std::filesystem::exists(asan + "/allstars") ? asan : std::string(KIT_BIN_DIR);
    bool list = false;
    for (int o; (o = getopt(argc, argv, "n:s:j:t:b:d:k:p:r:l")) != -1;) {
        switch (o) {
        case 'n': pl.copies = std::atoi(optarg); break;
        case 's': pl.seed = static_cast<unsigned>(std::strtoul(optarg, nullptr, 10)); break;
        case 'j': pl.jobs = std::atoi(optarg); break;
        case 't': cf.timeout = std::atoi(optarg); break;
        case 'b': cf.bin = std::filesystem::absolute(optarg).string(); break;
        case 'd': cf.data = optarg; break;
        case 'k': pl.kinds = split(optarg); break;
        case 'p': pl.labels = split(optarg); break;
        case 'r': pl.rotate = std::atoi(optarg); break;
        case 'l': list = true; break;
        default: usage();
        }
    }
    if (optind != argc || pl.copies < 1 || cf.timeout < 1) usage();

    // The whole real data but one small star, whose lines are ingest's new lines.
    cf.newstar = "CASTU";
    cf.renamestar = "CEPdelta";
    for (const auto& e : std::filesystem::directory_iterator(cf.data)) {
        std::string star = e.path().stem().string();
        if (e.path().extension() == ".std" && star != cf.newstar) cf.stars.push_back(star);
    }
    std::sort(cf.stars.begin(), cf.stars.end());
    for (const auto& k : pl.kinds)
        if (std::find(campaign::kinds().begin(), campaign::kinds().end(), k) ==
            campaign::kinds().end()) {
            std::fprintf(stderr, "dbdamage: no kind %s\n", k.c_str());
            return 2;
        }

    std::printf("programs: %s\ndata: %s (%zu stars)\n", cf.bin.c_str(), cf.data.c_str(),
                cf.stars.size());
    std::fflush(stdout);
    campaign::world w = campaign::makeworld(cf);
    if (!w.problem.empty()) {
        std::fprintf(stderr, "dbdamage: %s\n", w.problem.c_str());
        return 2;
    }
    std::printf("database: %zu keys, %zu bytes; VARTYPE: %zu keys\n", w.obskeys.size(),
                w.obs["OBS.DBF"].size(), w.vtkeys.size());
    std::fflush(stdout);

    auto fs = campaign::run(w, pl);
    std::fputs(campaign::table(fs).c_str(), stdout);
    if (list) {
        std::puts("\nevery run that broke a rule:");
        for (const auto& f : fs)
            if (!f.faults.empty()) std::printf("  %s: %s\n", f.faults.c_str(), f.text().c_str());
    }
    std::fputs(campaign::summary(fs, pl).c_str(), stdout);
    for (const auto& f : fs)
        if (!f.faults.empty()) return 1;
    return 0;
}
