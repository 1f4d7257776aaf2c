#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

// The program speaks French everywhere, Qt's standard buttons included.
TEST(ApplicationQt, LesBoutonsStandardsSontEnFrancais)
{
    QDialogButtonBox boite(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(boite.button(QDialogButtonBox::Yes)->text().remove('&'), "Oui");
    EXPECT_EQ(boite.button(QDialogButtonBox::No)->text().remove('&'), "Non");
    EXPECT_EQ(boite.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
}
