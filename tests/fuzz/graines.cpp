// Writes the seed corpus of the fuzz target: one input per file of the
// small sound dossier, its first byte naming the file.
#include "dossier_graine.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DOSSIER_CORPUS\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    const fs::path programme = corpus / "programme";
    fs::create_directories(programme);
    Contexte ctx;
    CreerDossierGraine(ctx, programme);
    for (std::size_t k = 0; k < kFichiersGraines.size(); ++k) {
        std::ifstream f(CheminGraine(ctx, k), std::ios::binary);
        const std::string octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::ofstream sortie(corpus / ("graine-" + std::to_string(k)), std::ios::binary | std::ios::trunc);
        sortie.put(static_cast<char>(k));
        sortie.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    }
    fs::remove_all(programme);
    return 0;
}
