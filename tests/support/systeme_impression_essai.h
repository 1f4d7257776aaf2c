// Window tests: a print system that answers as the computer's would, put in
// its place for a test, so that a print goes through the real printer of the
// documents and the real print on a printer up to the system's answer.
#pragma once
#include "platform/systeme_impression.h"

#include <QPrinter>
#include <QStringList>

#include <functional>
#include <memory>

// Every printer is its destination `destination`; job n (from 1) gets the
// answer `reponse(n)`. Nothing is drawn: the answer alone decides.
class SystemeImpressionEssai : public SystemeImpression {
public:
    SystemeImpressionEssai(QString destination, std::function<IssueTravail(int travail)> reponse)
        : m_destination(std::move(destination)), m_reponse(std::move(reponse))
    {
    }
    QString Destination(const QPrinter&) const override { return m_destination; }
    IssueTravail Suivre(const QString& destination, const std::function<bool()>&) override
    {
        travaux << destination;
        return m_reponse(static_cast<int>(travaux.size()));
    }
    QStringList travaux;   // the destination of each job given

private:
    QString m_destination;
    std::function<IssueTravail(int)> m_reponse;
};

// Puts the test's print system in place for its own life.
class SystemeImpressionEnPlace {
public:
    SystemeImpressionEnPlace(QString destination, std::function<IssueTravail(int travail)> reponse)
        : systeme(std::make_shared<SystemeImpressionEssai>(std::move(destination), std::move(reponse)))
    {
        DefinirSystemeImpression(systeme);
    }
    ~SystemeImpressionEnPlace() { DefinirSystemeImpression(nullptr); }
    SystemeImpressionEnPlace(const SystemeImpressionEnPlace&) = delete;
    SystemeImpressionEnPlace& operator=(const SystemeImpressionEnPlace&) = delete;

    std::shared_ptr<SystemeImpressionEssai> systeme;
};

// The words of a queue that does not accept jobs, as the print system says them.
inline const QString kRefusDeLaFile = QStringLiteral("Destination \"Laser_Bureau\" is not accepting jobs.");
inline IssueTravail travailRefuse() { return {IssueTravail::Etat::Refuse, kRefusDeLaFile}; }
