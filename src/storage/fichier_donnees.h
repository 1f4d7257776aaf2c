// A data file of fixed-length records, read and written whole by record
// number (from 1). Reading past the end gives a zero record, as the old
// random-access files did; the record count is the file length divided by
// the record length, in whole division. While attached to a transaction
// (storage/transaction_fichiers.h) its writes are held there until the
// transaction ends, and its reads see them.
#pragma once
#include "common/erreur.h"
#include "storage/champ.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RecouvrementFichier;
class TransactionFichiers;

// Which pages of a mapped file are reached through the mapping. The first
// touch of a mapped page costs a page fault (and the first store another, to
// make it writable), far more than a system call: a page is read and written
// by system calls (same page cache, so both ways see the same bytes) until
// it has been used a few times, then through the mapping, where a page used
// again costs nothing. A save after the file was mapped thus makes no fault,
// and a long run of saves over the same pages makes one a page.
class UsagePages {
public:
    // Forgets every page (a new mapping of `octets` bytes).
    void oublier(std::size_t octets);
    // Counts one use of the pages of [debut, debut + n); true when each was
    // already used often enough to go through the mapping.
    [[nodiscard]] bool parCarte(int64_t debut, std::size_t n);
    // The same without counting a use.
    [[nodiscard]] bool chaudes(int64_t debut, std::size_t n) const;

private:
    // The pages [first, last) that bytes [debut, debut + n) fall on, within the mapping.
    [[nodiscard]] std::pair<std::size_t, std::size_t> pages(int64_t debut, std::size_t n) const;
    std::vector<uint8_t> m_usages;
};

// A whole file mapped in memory (shared: what is stored there is the file's
// content, as a write would leave it), for a file read and written often in
// small pieces: reads cost no system call, nor do rewrites inside the file
// while writes are not flushed to disk (see SynchronisationJournal), once
// their pages were used a few times (UsagePages). Only
// bytes before the file's known length are touched; the length follows the
// writes and cuts made through this object. `valide` false: the file may
// have changed under it (an interrupted group, a roll-back); it is dropped.
class ImageFichier {
public:
    ImageFichier() = default;
    ~ImageFichier();
    ImageFichier(const ImageFichier&) = delete;
    ImageFichier& operator=(const ImageFichier&) = delete;

    // Maps the file open on `fd` (the image keeps a descriptor of its own);
    // false when the file cannot be mapped.
    [[nodiscard]] bool projeter(int fd);
    [[nodiscard]] int64_t taille() const { return m_taille; }
    // Bytes [debut, debut + n) into `sortie`; past the end, zeros.
    void copier(int64_t debut, char* sortie, std::size_t n) const;
    // Bytes inside the file are stored in the mapping (written when writes
    // are flushed), those past its end are written (the file grows); false
    // with errno set on failure.
    [[nodiscard]] bool ecrire(int64_t debut, std::string_view octets);
    // The file cut (or extended with zeros) to `longueur` bytes.
    [[nodiscard]] bool tronquer(int64_t longueur);
    [[nodiscard]] int descripteur() const { return m_fd; }
    // True when a write of [debut, debut + n) would be a store in the mapping.
    [[nodiscard]] bool parCarte(int64_t debut, std::size_t n) const { return m_usages.chaudes(debut, n); }

    bool valide = true;

private:
    [[nodiscard]] bool reserver(int64_t taille);

    int m_fd = -1;
    char* m_carte = nullptr;
    std::size_t m_reserve = 0;
    int64_t m_taille = 0;
    mutable UsagePages m_usages;
};

class FichierDonnees {
public:
    FichierDonnees() = default;
    FichierDonnees(const FichierDonnees&) = delete;
    FichierDonnees& operator=(const FichierDonnees&) = delete;
    FichierDonnees(FichierDonnees&& autre) noexcept;
    FichierDonnees& operator=(FichierDonnees&& autre) noexcept;
    ~FichierDonnees();

    // Opens (creating it empty when missing) for reading and writing. A file
    // made so while in a transaction is noted there: the transaction takes it
    // away again when it is not made (TransactionFichiers::noterCree).
    [[nodiscard]] Resultat ouvrir(const std::filesystem::path& chemin, int longueurEnregistrement);
    void fermer();
    // True when the file open was made, empty, by its opening (it was missing).
    [[nodiscard]] bool cree() const { return m_cree; }
    // Joins `transaction` (null: leaves the one it was in).
    void rattacher(TransactionFichiers* transaction);
    [[nodiscard]] bool estOuvert() const { return m_fd >= 0; }
    [[nodiscard]] const std::filesystem::path& chemin() const { return m_chemin; }
    [[nodiscard]] int longueur() const { return m_longueur; }
    // Records in the file now (whole division of its length) into `n`. The
    // count comes from the file's status: a status that the system cannot
    // give, or a file not open, is an error naming the file, never a count.
    [[nodiscard]] Resultat nombre(int64_t& n) const;
    // The file's length in bytes as its writes leave it: pending in the
    // transaction, known to the mapping, or else the status of the open file
    // (a part of a record counts, which `nombre` leaves out).
    [[nodiscard]] Resultat taille(int64_t& longueur) const;
    // `meme` true when the file is open on `chemin` and that name still leads
    // to the same file (not replaced by a rename since it was opened);
    // `nombre` then holds its record count. A name that leads to nothing is
    // no error (`meme` false); a status that cannot be read is one.
    [[nodiscard]] Resultat toujoursOuvertSur(const std::filesystem::path& chemin, bool& meme, int64_t& nombre) const;

    // Record n (from 1) into `octets` (resized to the record length).
    [[nodiscard]] Resultat lireOctets(int64_t n, std::string& octets) const;
    [[nodiscard]] Resultat ecrireOctets(int64_t n, std::string_view octets);
    // `nombre` records from record `premier`, in one system call.
    [[nodiscard]] Resultat lireBloc(int64_t premier, int64_t nombre, std::string& octets) const;
    [[nodiscard]] Resultat ecrireBloc(int64_t premier, std::string_view octets);
    // The same, the bytes handed over: a group of writes keeps them without a
    // copy (records appended by the megabyte).
    [[nodiscard]] Resultat ecrireBlocSansCopie(int64_t premier, std::string&& octets);
    // Cuts the file to `nombre` records.
    [[nodiscard]] Resultat tronquer(int64_t nombre);
    [[nodiscard]] Resultat synchroniser();
    // Takes an exclusive advisory lock on the open file, without waiting; it
    // lasts until the file is closed or the process ends.
    [[nodiscard]] Resultat verrouiller();
    // Maps the whole file in memory (ImageFichier), for a file read and
    // written often in small pieces (the files of the loaded year): reads and
    // rewrites go through the mapping. Dropped when the file is closed or
    // reopened. Every write and cut must then go through this object. Left
    // without a mapping (plain reads and writes) when the file cannot be mapped.
    [[nodiscard]] Resultat garderImage();
    // The file may have changed under the mapping (a roll-back): both are forgotten.
    void oublierImage()
    {
        m_image.reset();
        changer();
    }
    [[nodiscard]] bool imageGardee() const { return image() != nullptr; }
    // Changes, never to come back, at every write and cut made through this
    // object (those a group of writes holds too), at its opening and closing,
    // and when its mapping is forgotten: what a caller keeps in memory of
    // what it read from the file stands while this stays the same. 0 only
    // for an object never opened.
    [[nodiscard]] uint64_t version() const { return m_version; }
    // True while the group of writes under way holds changes of this file
    // not made yet: what is read of it then may be undone with the group.
    [[nodiscard]] bool changeDansLeGroupe() const { return recouvrement() != nullptr; }

    template <Enregistrement T>
    [[nodiscard]] Resultat lire(int64_t n, T& enr) const
    {
        std::string octets;
        if (Resultat r = lireOctets(n, octets)) return r;
        enr = ::lire<T>(std::string_view(octets));
        return std::nullopt;
    }
    // Record n, which must be one of the file's records: a number past its
    // count (or a count that cannot be read) is an error naming the file.
    template <Enregistrement T>
    [[nodiscard]] Resultat lireExistant(int64_t n, T& enr) const
    {
        int64_t total = 0;
        if (Resultat r = nombre(total)) return r;
        if (n < 1 || n > total) return erreurNumero(n);
        return lire(n, enr);
    }
    template <Enregistrement T>
    [[nodiscard]] Resultat ecrire(int64_t n, const T& enr)
    {
        return ecrireOctets(n, ::ecrire(enr));
    }

private:
    [[nodiscard]] Erreur erreurSysteme(const char* operation) const;
    [[nodiscard]] Erreur erreurNumero(int64_t n) const;
    // The pending changes of this file in the transaction, null when none.
    [[nodiscard]] RecouvrementFichier* recouvrement() const;
    // The same, made on first use from the file's length; null outside a transaction.
    [[nodiscard]] Resultat rejoindre(RecouvrementFichier*& r);
    [[nodiscard]] ImageFichier* image() const;
    // A new version (see version()).
    void changer();

    int m_fd = -1;
    uint64_t m_version = 0;
    bool m_cree = false;
    TransactionFichiers* m_transaction = nullptr;
    mutable RecouvrementFichier* m_recouvrement = nullptr;
    int m_longueur = 0;
    std::filesystem::path m_chemin;
    mutable std::shared_ptr<ImageFichier> m_image;
};

// Reads a whole small file as bytes; when it cannot be read, an error naming
// it with the system's reason.
[[nodiscard]] Resultat lireFichierEntier(const std::filesystem::path& chemin, std::string& octets);
// Writes a whole file through a temporary neighbour and an atomic rename.
[[nodiscard]] Resultat ecrireFichierAtomique(const std::filesystem::path& chemin, std::string_view octets);
// Writes a whole file in place (made or emptied first) and flushes it; on
// failure the file is removed, and the error names `dit` (the file that this
// one is to replace). For a file no one reads until it is renamed.
[[nodiscard]] Resultat ecrireFichierDurable(const std::filesystem::path& chemin, std::string_view octets,
                                            const std::filesystem::path& dit);
// That temporary neighbour of `chemin`, which a kill may leave behind.
[[nodiscard]] std::filesystem::path CheminTemporaireAtomique(const std::filesystem::path& chemin);
