// The import of customers, members and donors from a text file made by
// another program (a spreadsheet, an address book): the reading of the file,
// the matching of its header to the twenty fields the import knows, the
// preview rows, and their append to the customer file with the new
// qualities and types added to their lists.
#pragma once
#include "common/erreur.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct Contexte;

// Columns of a file line that are kept (the header offers at most 30).
inline constexpr int kMaxColonnesImport = 30;
// The target fields of the mapping, numbered from 1.
inline constexpr int kChampsImport = 20;
// The preview columns, numbered from 1.
inline constexpr int kColonnesApercu = 18;
// Files larger than this are refused before being read.
inline constexpr std::size_t kTailleMaxImport = 64u * 1024u * 1024u;

inline constexpr int kMsgAucuneLigneChoisie = 158;
// HP2: names refused because their code exists (word: the names, one a line).
inline constexpr int kHp2CodesDejaPresents = 161;
// HP2: the count of records imported (word: the count).
inline constexpr int kHp2FichesImportees = 162;
// HP2: the customer file filled up during an import (words: file name, limit).
inline constexpr int kHp2ImportFichierPlein = 810;
// HP2: the import file is too large (words: file name, limit in MB).
inline constexpr int kHp2ImportTropVolumineux = 811;

// The data lines an import keeps: as many as the customer file can hold.
inline constexpr std::size_t kMaxLignesApercuImport = 32767;
// The lines of the file over which a quoted field may carry one record.
inline constexpr int kMaxLignesEnregistrementImport = 4;
// The refused lines named by their number (the others are only counted).
inline constexpr std::size_t kMaxLignesRefuseesNommees = 20;

// HP2: data lines left out past the limit (words: the limit, the count).
inline constexpr int kHp2ImportLignesOmises = 1146;
// HP2: lines refused for a quote not closed in time (words: the file, the
// line numbers).
inline constexpr int kHp2ImportLignesRefusees = 1145;

// The lines of an import file split into fields (line 0 is the header).
// Fields are separated by TAB or ";" outside quotes; a field that begins
// with a quote runs to its closing quote ("" inside is one quote; separators
// and line breaks inside belong to it, a line break becoming a blank); a
// quote elsewhere is an ordinary character. A quote that would carry its
// record over more than kMaxLignesEnregistrementImport lines of the file,
// or that never closes, runs away with the lines after it: every line that
// its text swallows, up to its closing quote (or the end of the file), is
// refused and named, and none of them is read as a record. The record is
// refused with them; a header keeps its columns, its quoted field being the
// rest of its line as it stands. Lines end with CR LF, LF or CR. The text is
// UTF-8 (with or without BOM) or code page 1252.
//
// Data lines whose fields are all blank import nothing and are not kept;
// past `maximum` data lines, the others are only counted.
//
// The fields' texts lie end to end in one buffer and a field is a view into
// it: a file of thirty thousand lines costs two allocations, not one per field.
struct TableImport {
    std::string texte;                 // every field kept, one after the other
    std::vector<uint32_t> bornes;      // field f is texte[bornes[f], bornes[f + 1])
    std::vector<uint32_t> lignes;      // line l holds fields lignes[l] .. lignes[l + 1] - 1
    std::size_t lignesOmises = 0;      // data lines (not blank) past the maximum
    std::vector<uint32_t> lignesRefusees;   // lines of the file refused, from 1 (the first few)
    std::size_t nombreRefusees = 0;    // lines refused in all
    bool lu1252 = false;               // not UTF-8: read as code page 1252

    [[nodiscard]] std::size_t nombreLignes() const { return lignes.empty() ? 0 : lignes.size() - 1; }
    // At most kMaxColonnesImport.
    [[nodiscard]] std::size_t nombreChamps(std::size_t ligne) const { return lignes[ligne + 1] - lignes[ligne]; }
    // Field k (0 for the first) of a line; empty past the end of the line.
    [[nodiscard]] std::string_view champ(std::size_t ligne, std::size_t k) const
    {
        if (k >= nombreChamps(ligne)) return {};
        const std::size_t f = lignes[ligne] + k;
        return std::string_view(texte).substr(bornes[f], bornes[f + 1] - bornes[f]);
    }
};
[[nodiscard]] TableImport LireTexteImport(std::string_view octets, std::size_t maximum = kMaxLignesApercuImport);
[[nodiscard]] Resultat LireFichierImport(const std::filesystem::path& chemin, TableImport& table);

// The column names of the header, trimmed: from the first up to 30,
// stopping at the first empty one. Name k is file column k.
[[nodiscard]] std::vector<std::string> ColonnesEntete(const TableImport& table);

// A target field: its caption and the patterns that map a column to it.
struct ChampImport {
    const char* nom;
    std::vector<const char*> motifs;
};
[[nodiscard]] const std::array<ChampImport, kChampsImport>& ChampsImport();

// The file column (1 for the first, 0 for none) that feeds each target
// field: element k - 1 for field k.
using CorrespondanceImport = std::array<int, kChampsImport>;

// Maps every field still unmapped to the first column whose name matches one
// of its patterns, in file order. The first-name column is not taken for the
// name while another column holds a name that is not a first name; a column
// never feeds both the name and the first name, nor both the postal code and
// the town (the field mapped first keeps it).
void AssocierColonnes(const std::vector<std::string>& colonnes, CorrespondanceImport& correspondance);

// The preview rows, sorted by code. Their cells lie end to end in one
// buffer, row after row in file order; `ordre` gives the rows in grid order.
struct ApercuImport {
    // One row: cell c - 1 is preview column c.
    class Ligne {
    public:
        Ligne(const char* texte, const uint32_t* bornes) : m_texte(texte), m_bornes(bornes) {}
        std::string_view operator[](std::size_t c) const
        {
            return std::string_view(m_texte + m_bornes[c], m_bornes[c + 1] - m_bornes[c]);
        }
        static constexpr std::size_t size() { return kColonnesApercu; }

    private:
        const char* m_texte;
        const uint32_t* m_bornes;
    };

    std::string texte;               // the cells of every row
    std::vector<uint32_t> bornes;    // cell c of file row r is texte[bornes[r * 18 + c], bornes[r * 18 + c + 1])
    std::vector<uint32_t> ordre;     // the file rows in grid order

    [[nodiscard]] std::size_t size() const { return ordre.size(); }
    [[nodiscard]] bool empty() const { return ordre.empty(); }
    // Row i in grid order.
    [[nodiscard]] Ligne operator[](std::size_t i) const
    {
        return Ligne(texte.data(), bornes.data() + std::size_t(ordre[i]) * kColonnesApercu);
    }
    void clear() { *this = ApercuImport{}; }
};
using LigneApercu = ApercuImport::Ligne;

// The preview of every data line kept (the header skipped), completed (code made from the name and town when missing, a long first
// address line split, quality dates as "dd/mm/yy") and sorted by code.
[[nodiscard]] ApercuImport ConstruireApercu(const TableImport& table, const CorrespondanceImport& correspondance);

struct BilanImport {
    int importes = 0;          // records written
    std::string nomsRefuses;   // one a line: rows whose code exists already
    bool plein = false;        // the customer file filled up before the end
};

// Appends the selected rows (in the order given) whose code is new to the
// customer file and its code index, and adds the new qualities and types to
// their lists, all or nothing. Rows written are deselected; refused rows,
// rows without code and rows left when the file is full stay selected, and so
// does every row when the import fails. Refused: 118 while an edit is in
// progress, 158 when no row is selected; nothing is written then.
[[nodiscard]] Resultat ImporterTiers(Contexte& ctx, const ApercuImport& lignes,
                                     std::vector<bool>& selection, BilanImport& bilan);
