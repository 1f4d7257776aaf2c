// Reads back a PDF with pdftotext -bbox: the words of each page with their
// boxes in centimetres from the sheet's top-left corner.
#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// Turns the XHTML that pdftotext writes into plain page and word structures that a caller can
// search. lirePdf runs the tool, cuts its output into pages and fills each page's words in the
// order of the output; trouver and compter then compare whole words exactly, case included.
struct MotPdf {
    QString texte;
    double gauche, haut, droite, bas;   // cm
};
struct PagePdf {
    double largeur, hauteur;   // cm
    std::vector<MotPdf> mots;
    // Gives the first match in output order, or null. The pointer aims into mots, so it holds only
    // while the page lives and mots is unchanged.
    [[nodiscard]] const MotPdf* trouver(const QString& texte) const
    {
        for (const MotPdf& m : mots)
            if (m.texte == texte)
                return &m;
        return nullptr;
    }
    [[nodiscard]] int compter(const QString& texte) const
    {
        int n = 0;
        for (const MotPdf& m : mots)
            n += m.texte == texte;
        return n;
    }
};

// An empty result means that no output file could be opened, as when pdftotext cannot be started.
inline std::vector<PagePdf> lirePdf(const QString& chemin)
{
    QTemporaryDir dossier;
    const QString sortie = dossier.filePath(QStringLiteral("mots.html"));
    QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), chemin, sortie});
    QFile fichier(sortie);
    std::vector<PagePdf> pages;
    if (!fichier.open(QIODevice::ReadOnly))
        return pages;
    const QString html = QString::fromUtf8(fichier.readAll());
    // PDF points are 1/72 inch: a width of 595.276 becomes 21.0 cm.
    constexpr double cm = 2.54 / 72.0;
    static const QRegularExpression page(QStringLiteral(R"x(<page width="([\d.]+)" height="([\d.]+)">)x"));
    static const QRegularExpression mot(QStringLiteral(
        R"x(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)x"));
    const QStringList morceaux = html.split(QStringLiteral("<page "));
    // Piece 0 is what precedes the first page. The split removes the separator, so it is put back
    // for the page pattern to match.
    for (qsizetype i = 1; i < morceaux.size(); ++i) {
        const QString bloc = QStringLiteral("<page ") + morceaux[i];
        const auto p = page.match(bloc);
        PagePdf pdf{p.captured(1).toDouble() * cm, p.captured(2).toDouble() * cm, {}};
        for (auto it = mot.globalMatch(bloc); it.hasNext();) {
            const auto m = it.next();
            QString texte = m.captured(5);
            // The XML escapes of pdftotext; "&amp;" last, so that "&amp;lt;" stays "&lt;".
            texte.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            pdf.mots.push_back({texte, m.captured(1).toDouble() * cm, m.captured(2).toDouble() * cm,
                                m.captured(3).toDouble() * cm, m.captured(4).toDouble() * cm});
        }
        pages.push_back(std::move(pdf));
    }
    return pages;
}
