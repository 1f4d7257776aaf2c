// Plugs the article and sales files into the dossier services: the rebuild
// of the article code index (at the opening of a commercial dossier and in
// the repair command) and the repairs of the sales files.
#pragma once

void EnregistrerServicesArticles();
