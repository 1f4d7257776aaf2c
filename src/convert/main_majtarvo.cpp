// The conversion utility: converts the data files of one dossier, named by
// its suffix, to the current record layouts.
#include "common/texte.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 2 || std::string(argv[1]).size() != 3 || !NomDeFichierSur(argv[1])) {
        std::fprintf(stderr, "usage: majtarvo SUFFIXE\n");
        return 2;
    }
    std::fprintf(stderr, "majtarvo: conversion des anciennes versions non disponible\n");
    return 1;
}
