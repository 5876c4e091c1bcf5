-- The rows delivered with a new database.

INSERT INTO userinfo ([id], [First Name], [Last Name], [Email], [Address], [Address2], [City], [State], [Zip],
                      [SMTPHost], [EbayID], [EbayPassword], [ImageHost], [ImageHostUsername], [ImageHostPassword],
                      [ImageHostDirectory], [ImageHostURL], [Browser], [BrowserType])
VALUES (1, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');

-- The pieces of the auction site's sell form that the listing submission
-- replaces by its own pre-filled fields.
INSERT INTO EbayData ([descriptionToken], [userIDToken], [titleToken], [passwordToken], [locationToken],
                      [startScreenURL])
VALUES ('<textarea name="description" rows="10" cols="60"></textarea>',
        '<input type="text" name="userid" size="30">',
        '<input type="text" name="title" size="55" maxlength="80">',
        '<input type="password" name="pass" size="30">',
        '<input type="text" name="location" size="30">',
        'https://cgi5.ebay.com/ws/eBayISAPI.dll?SellItem');

INSERT INTO auctionLinks ([Site], [URL], [Description]) VALUES
    ('eBay', 'https://www.ebay.com/', 'The largest online auction site'),
    ('eBay Motors', 'https://www.ebay.com/motors', 'Cars, parts and accessories'),
    ('Catawiki', 'https://www.catawiki.com/', 'Weekly auctions of special objects'),
    ('ShopGoodwill', 'https://shopgoodwill.com/', 'Online auctions of donated goods'),
    ('GovDeals', 'https://www.govdeals.com/', 'Government surplus auctions'),
    ('HiBid', 'https://hibid.com/', 'Live and timed auctions from many auctioneers');

INSERT INTO shippingLinks ([Site], [URL], [Description]) VALUES
    ('USPS', 'https://www.usps.com/', 'United States Postal Service: rates and tracking'),
    ('UPS', 'https://www.ups.com/', 'United Parcel Service'),
    ('FedEx', 'https://www.fedex.com/', 'FedEx shipping and tracking'),
    ('DHL', 'https://www.dhl.com/', 'DHL international shipping'),
    ('Pirate Ship', 'https://www.pirateship.com/', 'Discounted postage labels');
