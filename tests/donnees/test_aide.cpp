// The help manual installed with the program: an index and one page per menu,
// every link leading to an installed page.
#include "support/dossier_temporaire.h"

#include <filesystem>
#include <regex>
#include <set>

namespace fs = std::filesystem;

class AideInstallee : public DossierTemporaire {};

TEST_F(AideInstallee, ChaqueLienMeneAUnePageInstallee)
{
    installerDonnees();
    const fs::path aide = m_programme / "aide";
    ASSERT_TRUE(fs::exists(aide / "index.html"));
    const std::regex lien(R"re(href="([^"#]+)")re");
    std::set<std::string> pages;
    for (const auto& e : fs::directory_iterator(aide)) {
        if (e.path().extension() != ".html") continue;
        const std::string html = lireTexteBrut(e.path());
        EXPECT_NE(html.find("<html lang=\"fr\">"), std::string::npos) << e.path();
        for (std::sregex_iterator m(html.begin(), html.end(), lien), fin; m != fin; ++m) {
            pages.insert((*m)[1]);
            EXPECT_TRUE(fs::exists(aide / (*m)[1].str())) << e.path().filename() << " -> " << (*m)[1];
        }
    }
    // The index and the ten menus of the main window.
    EXPECT_GE(pages.size(), 11u);
}
