// Registers the article windows and the article services with the main window.
#pragma once

void enregistrerFenetresArticles();
