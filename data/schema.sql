-- Gavelry database, schema version 1: the base every file starts from.
-- Later versions are numbered steps in src/core/SchemaUpgrade.cpp, run on a
-- new file right after this script and on an older file at start-up; this
-- script is never changed to a newer version itself.
--
-- Declared types say how the program treats each column:
--   TEXT, VARCHAR(n) (at most n characters), LONGTEXT (multi-line text),
--   MONEY (plain decimal amount, exact to four decimals), DATETIME (ISO text
--   'yyyy-MM-dd HH:mm:ss' in local time), SMALLINT, INTEGER, YESNO (1 or 0).
-- The length limits are also checked here, so that other tools writing the
-- file cannot store what the program would refuse.

CREATE TABLE buying (
    [ID]                 TEXT,
    [Item]               VARCHAR(50) CONSTRAINT [Item too long] CHECK (length([Item]) <= 50),
    [HyperLink]          TEXT,
    [Item Location]      TEXT,
    [Seller Name]        TEXT,
    [Seller Email]       TEXT,
    [Auctioneer]         TEXT,
    [Remarks]            LONGTEXT,
    [Status]             TEXT,
    [Open Date]          DATETIME,
    [Close Date]         DATETIME,
    [Payment Sent Date]  DATETIME,
    [Item Received Date] DATETIME,
    [bid]                MONEY,
    [Shipping Cost]      MONEY,
    [Quantity]           SMALLINT,
    [Feedback Left]      TEXT,
    [Feedback Received]  TEXT,
    [Alarm]              SMALLINT DEFAULT 15,
    [Alarm Enabled]      YESNO DEFAULT 0
);

CREATE TABLE selling (
    [ID]                    TEXT,
    [Item]                  VARCHAR(50) CONSTRAINT [Item too long] CHECK (length([Item]) <= 50),
    [HyperLink]             TEXT,
    [Item Location]         TEXT,
    [Buyer Name]            TEXT,
    [Buyer Email]           TEXT,
    [Auctioneer]            TEXT,
    [Remarks]               LONGTEXT,
    [Open Date]             DATETIME,
    [Close Date]            DATETIME,
    [Payment Received Date] DATETIME,
    [Item Shipped Date]     DATETIME,
    [Ship Company]          TEXT,
    [Reserve Price]         MONEY,
    [Sold Price]            MONEY,
    [Shipping Cost]         MONEY,
    [Quantity]              SMALLINT,
    [Ad Description]        LONGTEXT,
    [AdImage1FileName]      TEXT,
    [AdImage2FileName]      TEXT,
    [AdImage1FileTitle]     TEXT,
    [AdImage2FileTitle]     TEXT,
    [Ad BGColor]            TEXT,
    [Theme]                 TEXT
);

CREATE TABLE userinfo (
    [id]                 INTEGER,
    [First Name]         VARCHAR(50) CONSTRAINT [First Name too long] CHECK (length([First Name]) <= 50),
    [Last Name]          VARCHAR(50) CONSTRAINT [Last Name too long] CHECK (length([Last Name]) <= 50),
    [Email]              VARCHAR(50) CONSTRAINT [Email too long] CHECK (length([Email]) <= 50),
    [Address]            VARCHAR(50) CONSTRAINT [Address too long] CHECK (length([Address]) <= 50),
    [Address2]           VARCHAR(50) CONSTRAINT [Address2 too long] CHECK (length([Address2]) <= 50),
    [City]               VARCHAR(50) CONSTRAINT [City too long] CHECK (length([City]) <= 50),
    [State]              VARCHAR(50) CONSTRAINT [State too long] CHECK (length([State]) <= 50),
    [Zip]                VARCHAR(50) CONSTRAINT [Zip too long] CHECK (length([Zip]) <= 50),
    [SMTPHost]           TEXT,
    [EbayID]             TEXT,
    [EbayPassword]       TEXT,
    [ImageHost]          TEXT,
    [ImageHostUsername]  TEXT,
    [ImageHostPassword]  TEXT,
    [ImageHostDirectory] TEXT,
    [ImageHostURL]       TEXT,
    [Browser]            TEXT,
    [BrowserType]        TEXT
);

CREATE TABLE Contacts (
    [Name]       TEXT,
    [Email]      TEXT,
    [Address]    TEXT,
    [Address2]   TEXT,
    [City]       TEXT,
    [State]      TEXT,
    [Zip]        TEXT,
    [Comments]   TEXT,
    [URL]        TEXT,
    [Auction ID] TEXT
);

CREATE TABLE themes (
    [ThemeName]            TEXT,
    [ImageTop]             TEXT,
    [ImageBottom]          TEXT,
    [ImageLeft]            TEXT,
    [ImageRight]           TEXT,
    [BackgroundImage]      TEXT,
    [BackgroundColor]      TEXT,
    [TitleFontColor]       TEXT,
    [DescriptionFontColor] TEXT,
    [TitleFont]            TEXT,
    [DescriptionFont]      TEXT,
    [TitleFontSize]        TEXT,
    [DescriptionFontSize]  TEXT
);

CREATE TABLE auctionLinks (
    [Site]        TEXT,
    [URL]         TEXT,
    [Description] TEXT
);

CREATE TABLE shippingLinks (
    [Site]        TEXT,
    [URL]         TEXT,
    [Description] TEXT
);

CREATE TABLE EbayData (
    [descriptionToken] TEXT,
    [userIDToken]      TEXT,
    [titleToken]       TEXT,
    [passwordToken]    TEXT,
    [locationToken]    TEXT,
    [startScreenURL]   TEXT
);

-- The lists are ordered by close date and the ending-today lists select a
-- range of it; the alarm query looks up armed alarms by close date.
CREATE INDEX buying_close_date ON buying ([Close Date]);
CREATE INDEX selling_close_date ON selling ([Close Date]);
CREATE INDEX buying_alarm_close ON buying ([Alarm Enabled], [Close Date]);
CREATE INDEX buying_id ON buying ([ID]);
CREATE INDEX contacts_name_email ON Contacts ([Name], [Email]);
CREATE INDEX themes_name ON themes ([ThemeName]);

-- Watched buying auctions that close within the next hour, with the whole
-- minutes left (truncated). Only armed alarms with minutes set are returned;
-- auctions further ahead or already closed cannot match an alarm of 1 to 60
-- minutes and are left out, so the query stays cheap on a large table.
CREATE VIEW AuctionsEnding AS
SELECT [ID],
       (CAST(strftime('%s', [Close Date]) AS INTEGER)
        - CAST(strftime('%s', 'now', 'localtime') AS INTEGER)) / 60 AS timeleft,
       [Item],
       [Alarm]
  FROM buying
 WHERE [Alarm Enabled] = 1
   AND [Alarm] IS NOT NULL
   AND [Close Date] > datetime('now', 'localtime')
   AND [Close Date] <= datetime('now', 'localtime', '+61 minutes')
 ORDER BY [Close Date];

PRAGMA user_version = 1;
