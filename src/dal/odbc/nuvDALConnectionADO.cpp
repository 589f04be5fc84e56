/*
 * Connects the DAL to SQL Server through ODBC. InternalSetup turns the ADO-style connection string
 * and the connection's parameters into an ODBC connection string and a timeout and hands both to
 * the owned ODBC connection object, through which opening, closing, keep-connection and the active
 * database then go. InternalCreate makes that object and an internal query; every dataset used
 * with the connection must be an ODBC query dataset, which DatasetInit binds to the same object.
 * Failures to connect are raised again with the server named and their kind taken from the
 * SQLSTATE.
 */
#include "dal/odbc/nuvDALConnectionADO.h"
#include "foundation/nuvString.h"

#include "dal/nuvDALMessages.h"
#include "dal/odbc/nuvDALQueryADO.h"
#include "dal/odbc/nuvOdbc.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace nuv
{

namespace
{

constexpr const char* SADODatasetInit = "ADO DatasetInit: die Methode darf nur für Datasets der Klasse %s "
                                        "aufgerufen werden. Übergeben wurde ein Dataset der Klasse %s.";
constexpr const char* SADODAOQueryInit = "ADO DAOQueryInit: Ein DAO der Klasse %s kann nicht verarbeitet werden";
constexpr const char* SUnknownKey = "ADO ConnectionString: der Schlüssel \"%s\" ist unbekannt";
constexpr const char* SBadIntegratedSecurity =
    "ADO ConnectionString: \"Integrated Security\" hat den ungültigen Wert \"%s\"";
constexpr const char* SNoConnectionObject = "ADO: die Connection hat kein Verbindungsobjekt";

// Written as the driver when neither "ODBC Driver" nor a DSN is given; its name also switches on
// the FreeTDS settings in TranslateConnectionString.
constexpr const char* DefaultDriver = "FreeTDS";

bool ContainsTextAscii(std::string_view AText, std::string_view APart)
{
    // Characters are compared after LowerCase, and APart may stand anywhere, so a driver path such
    // as "/usr/lib/libtdsodbc.so" is matched by "libtdsodbc".
    return std::search(AText.begin(), AText.end(), APart.begin(), APart.end(),
                       [](char X, char Y) { return LowerCase(X) == LowerCase(Y); }) != AText.end();
}

// The ADO form: pairs "Key=Value" separated by ";"; a value may be quoted with " or ' (a doubled quote
// stands for itself), as ADO reads it.
std::vector<std::pair<std::string, std::string>> ParseAdoConnectionString(std::string_view AText)
{
    std::vector<std::pair<std::string, std::string>> Pairs;
    std::size_t I = 0;
    while (I < AText.size())
    {
        const auto Equal = AText.find('=', I);
        const auto Semicolon = AText.find(';', I);
        // A piece without "=" before the next ";" is skipped when blank, so "a=1;;b=2" and a
        // trailing ";" are accepted; otherwise it raises as an unknown key.
        if (Equal == std::string_view::npos || (Semicolon != std::string_view::npos && Semicolon < Equal))
        {
            const std::string_view Rest = TrimSpaces(
                AText.substr(I, Semicolon == std::string_view::npos ? std::string_view::npos : Semicolon - I));
            if (!Rest.empty())
                throw EnuvDALConnection(nuvFormat(SUnknownKey, {Rest}));
            I = Semicolon == std::string_view::npos ? AText.size() : Semicolon + 1;
            continue;
        }
        std::string Key(TrimSpaces(AText.substr(I, Equal - I)));
        std::size_t J = Equal + 1;
        // Only spaces are passed over here, so a quote after them opens a quoted value.
        while (J < AText.size() && AText[J] == ' ')
            ++J;
        std::string Value;
        if (J < AText.size() && (AText[J] == '"' || AText[J] == '\''))
        {
            const char Quote = AText[J++];
            for (; J < AText.size(); ++J)
            {
                // A lone quote ends the value and a doubled one adds a single quote: 'a''b' gives
                // a'b; whatever follows the closing quote up to the next ";" is dropped.
                if (AText[J] == Quote && !(J + 1 < AText.size() && AText[J + 1] == Quote))
                    break;
                if (AText[J] == Quote)
                    ++J;
                Value += AText[J];
            }
            const auto Next = AText.find(';', J);
            I = Next == std::string_view::npos ? AText.size() : Next + 1;
        }
        else
        {
            const auto Next = AText.find(';', J);
            // Unquoted values are trimmed; keys are kept in order, and a key given twice appears
            // twice.
            Value = TrimSpaces(AText.substr(J, Next == std::string_view::npos ? std::string_view::npos : Next - J));
            I = Next == std::string_view::npos ? AText.size() : Next + 1;
        }
        Pairs.emplace_back(std::move(Key), std::move(Value));
    }
    return Pairs;
}

// The ODBC keyword of each ADO key this family reads; empty where ODBC has no counterpart.
struct TKeyMapping
{
    const char* AdoKey;
    const char* OdbcKey;
};

// A key not in this table raises. Keys with an empty ODBC keyword are accepted but not written;
// "Integrated Security" is evaluated on its own.
constexpr TKeyMapping KeyMappings[] = {
    {"Data Source", "Server"},
    {"Initial Catalog", "Database"},
    {"User ID", "UID"},
    {"Server SPN", "ServerSPN"},
    {"Initial File Name", "AttachDbFileName"},
    {"Provider", ""},
    {"Persist Security Info", ""},
    {"Integrated Security", ""},
};

// Used when "Connect Timeout" is empty or blank.
constexpr int DefaultConnectTimeout = 15; // seconds

constexpr const char* SBadConnectTimeout =
    "ADO ConnectionString: \"Connect Timeout\" hat den ungültigen Wert \"%s\" (erwartet: Sekunden als ganze Zahl, "
    "0 für keine Grenze)";
constexpr const char* SConnectFailed = "Die Verbindung zum %s ist fehlgeschlagen: %s";
constexpr const char* SServerOfDSN = "SQL Server der ODBC-Datenquelle \"%s\"";
constexpr const char* SLocalServer = "SQL Server (ohne \"Data Source\": der lokale Server)";

bool IntegratedSecurityOn(std::string_view AValue)
{
    // An empty value means off; a value outside both lists raises rather than being read as
    // either.
    if (AValue.empty() || SameText(AValue, "False") || SameText(AValue, "No"))
        return false;
    if (SameText(AValue, "SSPI") || SameText(AValue, "True") || SameText(AValue, "Yes"))
        return true;
    throw EnuvDALConnection(nuvFormat(SBadIntegratedSecurity, {AValue}));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TnuvDALConnectionADO::TnuvDALConnectionADO() = default;

TnuvDALConnectionADO::~TnuvDALConnectionADO()
{
    // The internal query goes first: its dataset is bound to the connection object.
    Fq.reset();
    FAdoDB.reset();
}

const char* TnuvDALConnectionADO::ClassName() const noexcept
{
    return "TnuvDALConnectionADO";
}

void TnuvDALConnectionADO::InternalCreate()
{
    TnuvDALConnection::InternalCreate();
    // The ODBC object is made before the internal query, so it already exists when the query is
    // created.
    FAdoDB = std::make_unique<nuvodbc::TOdbcConnection>();
    Fq = DAOQueryCreate();
}

nuvodbc::TOdbcConnection* TnuvDALConnectionADO::AdoDB() const noexcept
{
    return FAdoDB.get();
}

void TnuvDALConnectionADO::SetAdoDB(std::unique_ptr<nuvodbc::TOdbcConnection> AAdoDB)
{
    // The internal query's dataset is released from the old object before the assignment destroys
    // it, and bound again only when a new object is given; with nullptr it stays unbound.
    if (Fq)
        if (auto* Data = dynamic_cast<TnuvOdbcQueryDataSet*>(&Fq->DataSet()))
            Data->SetConnection(nullptr);
    FAdoDB = std::move(AAdoDB);
    if (Fq && FAdoDB)
        DatasetInit(Fq->DataSet());
}

void TnuvDALConnectionADO::SetStatementHook(std::function<void(std::string& ASQL)> AHook)
{
    if (!FAdoDB)
        throw EnuvDALConnection(this, SNoConnectionObject);
    FAdoDB->SetStatementHook(std::move(AHook));
}

std::string TnuvDALConnectionADO::TranslateConnectionString(std::string_view AConnectionString,
                                                            std::string_view ADriver, std::string_view ADSN,
                                                            std::string_view APassword)
{
    const auto Pairs = ParseAdoConnectionString(AConnectionString);
    std::string Result;
    auto Append = [&Result](std::string_view AKey, std::string_view AValue) {
        if (!Result.empty())
            Result += ';';
        Result.append(AKey).append("=").append(nuvodbc::QuoteConnectionValue(AValue));
    };
    // A DSN wins over the driver: exactly one of "DSN" and "Driver" opens the result.
    const std::string_view Driver = ADriver.empty() ? std::string_view(DefaultDriver) : ADriver;
    if (!ADSN.empty())
        Append("DSN", ADSN);
    else
        Append("Driver", Driver);
    bool Trusted = false;
    // Pairs are handled in order; for "Integrated Security" given twice the last value counts, and
    // empty values of mapped keys are not written.
    for (const auto& [Key, Value] : Pairs)
    {
        const auto Mapping = std::find_if(std::begin(KeyMappings), std::end(KeyMappings),
                                          [&](const TKeyMapping& AMapping) { return SameText(AMapping.AdoKey, Key); });
        if (Mapping == std::end(KeyMappings))
            throw EnuvDALConnection(nuvFormat(SUnknownKey, {Key}));
        if (SameText(Key, "Integrated Security"))
            Trusted = IntegratedSecurityOn(Value);
        else if (*Mapping->OdbcKey && !Value.empty())
            Append(Mapping->OdbcKey, Value);
    }
    // With integrated security no PWD is written, even when a password is given.
    if (Trusted)
        Append("Trusted_Connection", "Yes");
    else if (!APassword.empty())
        Append("PWD", APassword);
    // The FreeTDS settings are added only without a DSN. Example: "Data Source=srv;User ID=sa"
    // with no driver, no DSN and password "pw" gives Driver, Server=srv, UID=sa, PWD=pw,
    // TDS_Version=7.4 and ClientCharset=UTF-8 in that order, each value as QuoteConnectionValue
    // renders it.
    if (ADSN.empty() && (ContainsTextAscii(Driver, "FreeTDS") || ContainsTextAscii(Driver, "libtdsodbc")))
    {
        Append("TDS_Version", "7.4");
        Append("ClientCharset", "UTF-8");
    }
    return Result;
}

void TnuvDALConnectionADO::InternalSetup()
{
    if (!FAdoDB)
        throw EnuvDALConnection(this, SNoConnectionObject);
    FAdoDB->SetConnectionString(TranslateConnectionString(RetrieveConnectionString(), FParameters.Value("ODBC Driver"),
                                                          FParameters.Value("ODBC DSN"), RetrievePassword()));
    FAdoDB->SetConnectTimeout(ConnectTimeoutSeconds());
}

int TnuvDALConnectionADO::ConnectTimeoutSeconds() const
{
    // Empty gives 15 seconds and "0" is passed on; "15s", "-1" and "+5" raise, since
    // std::from_chars takes no sign "+" and the whole text must be digits.
    const std::string Value = FParameters.Value("Connect Timeout");
    const std::string_view Digits = TrimSpaces(Value);
    if (Digits.empty())
        return DefaultConnectTimeout;
    int Seconds = 0;
    const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Seconds);
    if (Error != std::errc() || End != Digits.data() + Digits.size() || Seconds < 0)
        throw EnuvDALConnection(nuvFormat(SBadConnectTimeout, {Value}));
    return Seconds;
}

std::string TnuvDALConnectionADO::RetrievePassword() const
{
    // No password here, so TranslateConnectionString writes no PWD; "Password" is no accepted ADO
    // key either.
    return {};
}

void TnuvDALConnectionADO::Open()
{
    if (!FAdoDB)
        throw EnuvDALConnection(this, SNoConnectionObject);
    try
    {
        // Only EnuvDALDatabaseError is translated; other exceptions pass unchanged.
        FAdoDB->Open();
    }
    catch (const EnuvDALDatabaseError& Error)
    {
        // The driver's message seldom says which server it could not reach. The class follows the
        // SQLSTATE, so that a server that cannot be reached (class 08) is a lost connection.
        RaiseDatabaseError(DatabaseErrorKindOf(Error.SQLState()),
                           nuvFormat(SConnectFailed, {ServerName(), Error.what()}), Error.SQLState(),
                           Error.ErrorCode());
    }
}

std::string TnuvDALConnectionADO::ServerName() const
{
    // The DSN is named first, as TranslateConnectionString also prefers it over the driver.
    const std::string DSN = FParameters.Value("ODBC DSN");
    if (!DSN.empty())
        return nuvFormat(SServerOfDSN, {DSN});
    const std::string Server = FParameters.Value("Data Source");
    return Server.empty() ? std::string(SLocalServer) : "SQL Server \"" + Server + "\"";
}

void TnuvDALConnectionADO::Close()
{
    // The transaction state is taken before closing; the connection is closed in any case, and
    // only then is closing inside a transaction raised.
    const bool InTransaction = TranActive();
    if (FAdoDB)
        FAdoDB->Close(); // the server rolls back what the connection left open
    if (InTransaction)
        throw EnuvDALConnection(this, nuvFormat(nuvdal::SCloseInTransaction, {ClassName()}));
}

TnuvDALQueryClass TnuvDALConnectionADO::GetDAOClass() const
{
    // The query class name with the factory that builds a TnuvDALQueryADO for this connection.
    return TnuvDALQueryClass{"TnuvDALQueryADO", &TnuvDALQuery::Construct<TnuvDALQueryADO>};
}

void TnuvDALConnectionADO::DatasetInit(TDataSet& ADataSet)
{
    // Only ODBC query datasets can be bound; the dataset gets the current object, which is nullptr
    // when none is set.
    auto* Data = dynamic_cast<TnuvOdbcQueryDataSet*>(&ADataSet);
    if (!Data)
        throw EnuvDALConnectionNotSupported(
            this, nuvFormat(SADODatasetInit, {"TCustomADODataSet", nuvClassNameOf(typeid(ADataSet))}));
    Data->SetConnection(FAdoDB.get());
}

void TnuvDALConnectionADO::InternalDAOQueryInit(TnuvDALQuery& AQuery)
{
    try
    {
        DatasetInit(AQuery.DataSet());
    }
    catch (...)
    {
        // Any failure is raised again as not supported, with the first exception kept as its
        // cause.
        throw EnuvDALConnectionNotSupported(this, nuvFormat(SADODAOQueryInit, {AQuery.ClassName()}),
                                            std::current_exception());
    }
}

bool TnuvDALConnectionADO::GetActualKeepConnection()
{
    // Without an object the connection reports false, and the setter below does nothing.
    return FAdoDB && FAdoDB->KeepConnection();
}

void TnuvDALConnectionADO::SetActualKeepConnection(bool AKeep)
{
    if (FAdoDB)
        FAdoDB->SetKeepConnection(AKeep);
}

std::string TnuvDALConnectionADO::GetActiveDatabase()
{
    // Reading and setting the active database both require the ODBC object and raise without it.
    if (!FAdoDB)
        throw EnuvDALConnection(this, SNoConnectionObject);
    return FAdoDB->DefaultDatabase();
}

void TnuvDALConnectionADO::SetActiveDatabase(const std::string& ADatabase)
{
    if (!FAdoDB)
        throw EnuvDALConnection(this, SNoConnectionObject);
    FAdoDB->SetDefaultDatabase(ADatabase);
}

} // namespace nuv
