#include "tools/web/WebServices.h"

#include "platform/store/UserDefaults.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString setting(const QSettings& settings, const QString& key, const QString& fallback) {
    const QString value = settings.value(key).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

QUrl baseAddress(const QString& host) {
    return QUrl(host.contains(u"://"_s) ? host : u"https://"_s + host);
}

}

const QString WebServices::searchHostKey = u"searchHost"_s;
const QString WebServices::searchDomainKey = u"searchDomain"_s;
const QString WebServices::wikipediaHostKey = u"wikipediaHost"_s;
const QString WebServices::languagePlaceholder = u"{lang}"_s;

WebServices WebServices::fromSettings() {
    return fromSettings(*UserDefaults::open());
}

WebServices WebServices::fromSettings(const QSettings& settings) {
    WebServices services;
    services.searchHost = setting(settings, searchHostKey, services.searchHost);
    services.searchDomain = setting(settings, searchDomainKey, services.searchDomain);
    services.wikipediaHost = setting(settings, wikipediaHostKey, services.wikipediaHost);
    return services;
}

QUrl WebServices::searchPage() const {
    QUrl url = baseAddress(searchHost);
    url.setPath(u"/html/"_s);
    return url;
}

QUrl WebServices::wikipedia(const QString& language) const {
    QString host = wikipediaHost;
    return baseAddress(host.replace(languagePlaceholder, language));
}
